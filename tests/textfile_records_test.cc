#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "textfile/records.h"

namespace {

// A file holding `content`, positioned at its start.
struct MemoryFile {
  int fd;
  explicit MemoryFile(const std::string& content) : fd(memfd_create("data", 0)) {
    EXPECT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    lseek(fd, 0, SEEK_SET);
  }
  ~MemoryFile() { close(fd); }
};

// How the file is taken: read in blocks of a size.
struct Way {
  size_t blockSize;
};
std::ostream& operator<<(std::ostream& out, const Way& way) { return out << "block " << way.blockSize; }

// Every record's prefix, as the reader shows it.
std::vector<std::string> prefixes(const std::string& content, size_t prefixLength, Way way) {
  MemoryFile file(content);
  RecordReader reader;
  openRecordReader(reader, file.fd, prefixLength, way.blockSize);
  std::vector<std::string> records;
  std::string_view record;
  while (nextRecordPrefix(reader, record)) records.emplace_back(record);
  closeRecordReader(reader);
  return records;
}

// Block sizes that put record ends and long records across block boundaries, and the program's own.
const Way kWays[] = {{1}, {2}, {3}, {5}, {8}, {13}, {64}, {4096}, {kRecordBlockSize}};

TEST(Records, SplitOnLineFeedsWithCarriageReturnsDroppedAndTabsExpanded) {
  const std::string content =
      "  1.23 -4.56\r\n"  // CR LF line end
      "\r\n"              // empty record
      "a\rb\r\rc\n"       // carriage returns anywhere
      "\tx\n"             // a tab at the start
      "abcdefg\tx\n"      // one blank to the next multiple of 8
      "abcdefgh\ty\n"     // a tab on a multiple of 8 still adds 8 blanks
      "ab\r\tz\n"         // the dropped CR does not count as a column
      "\n"
      "last without line feed";
  const std::vector<std::string> expected = {"  1.23 -4.56", "",          "abc",
                                             "        x",    "abcdefg x", "abcdefgh        y",
                                             "ab      z",    "",          "last without line feed"};
  for (const Way& way : kWays) EXPECT_EQ(prefixes(content, 100, way), expected) << way;
}

TEST(Records, OnlyThePrefixOfALongRecordIsShown) {
  const std::string longRecord = std::string(5000, '7') + "\t" + std::string(3000, '8');
  const std::string content = "short\n" + longRecord + "\r\n\tTAB\n";
  for (const Way& way : kWays) {
    const std::vector<std::string> records = prefixes(content, 12, way);
    EXPECT_EQ(records, (std::vector<std::string>{"short", "777777777777", "        TAB"})) << way;
    // A tab cut by the end of the prefix gives only the blanks that fit.
    EXPECT_EQ(prefixes("123456\t89\n", 7, way), std::vector<std::string>{"123456 "}) << way;
  }
}

TEST(Records, BlocksOfEverySizeShowTheSameRecordsOfALargerFile) {
  // Records of many lengths, some longer than the smaller blocks, so that record ends fall on and
  // around every kind of boundary.
  std::string content;
  for (int n = 0; n < 400; ++n) {
    const size_t length = static_cast<size_t>((n * 7919) % 9000 + (n % 5 == 0 ? 9000 : 0));
    std::string record(length, static_cast<char>('a' + n % 26));
    if (n % 3 == 0 && length > 20) record[10] = '\t';
    if (n % 4 == 0) record += '\r';
    content += record + "\n";
  }
  content += "last";
  const std::vector<std::string> expected = prefixes(content, 30, {kRecordBlockSize});
  ASSERT_EQ(expected.size(), 401u);
  // Blocks of a few characters are left to the short files above.
  const Way ways[] = {{64}, {4096}, {8192}, {12288}};
  for (const Way& way : ways) EXPECT_TRUE(prefixes(content, 30, way) == expected) << way;
  // Passing over: every record counts, and the one after the skipped ones is shown.
  for (const Way& way : ways) {
    MemoryFile file(content);
    RecordReader reader;
    openRecordReader(reader, file.fd, 30, way.blockSize);
    std::string_view record;
    for (size_t k = 0; k + 1 < expected.size(); k += 7) {
      ASSERT_TRUE(skipRecords(reader, 6)) << way;
      ASSERT_TRUE(nextRecordPrefix(reader, record)) << way;
      EXPECT_EQ(record, expected[k + 6]) << way << " record " << k + 6;
      if (k + 14 >= expected.size()) break;
    }
    closeRecordReader(reader);
  }
}

TEST(Records, PlainRecordsAreShownInPlace) {
  MemoryFile file("  1.23  4.56\r\nab\tc\n");
  RecordReader reader;
  openRecordReader(reader, file.fd, 100);
  const auto inBlock = [&](std::string_view r) {
    return r.data() >= reader.block && r.data() < reader.block + reader.capacity;
  };
  std::string_view record;
  ASSERT_TRUE(nextRecordPrefix(reader, record));
  EXPECT_EQ(record, "  1.23  4.56");
  EXPECT_TRUE(inBlock(record));
  ASSERT_TRUE(nextRecordPrefix(reader, record));
  EXPECT_EQ(record, "ab      c");
  EXPECT_FALSE(inBlock(record));
  EXPECT_FALSE(nextRecordPrefix(reader, record));
  closeRecordReader(reader);
}

TEST(Records, PassingOverCountsRecordsAndMeetsTheEnd) {
  const std::string content = "r1\nr2 is a longer record than the block\n\nr4\r\nr5";
  for (const Way& way : kWays) {
    MemoryFile file(content);
    RecordReader reader;
    openRecordReader(reader, file.fd, 10, way.blockSize);
    std::string_view record;
    ASSERT_TRUE(skipRecords(reader, 0));
    ASSERT_TRUE(skipRecords(reader, 3)) << way;
    ASSERT_TRUE(nextRecordPrefix(reader, record));
    EXPECT_EQ(record, "r4") << way;
    ASSERT_TRUE(skipRecords(reader, 1)) << "the last record lacks its line feed but counts; " << way;
    EXPECT_FALSE(nextRecordPrefix(reader, record));
    EXPECT_FALSE(skipRecords(reader, 1));
    closeRecordReader(reader);

    MemoryFile again(content);
    openRecordReader(reader, again.fd, 10, way.blockSize);
    EXPECT_FALSE(skipRecords(reader, 6)) << way;
    closeRecordReader(reader);
  }
}

TEST(Records, AFileThatEndsWithItsLineFeedHasNoFurtherRecord) {
  for (const Way& way : {Way{13}, Way{kRecordBlockSize}}) {
    EXPECT_EQ(prefixes("a\nb\n", 10, way), (std::vector<std::string>{"a", "b"})) << way;
    EXPECT_EQ(prefixes("", 10, way), std::vector<std::string>{}) << way;
  }
}

TEST(Records, WhatIsAddedToTheFileWhileItIsReadIsReadToo) {
  for (const Way& way : {Way{8}, Way{4096}, Way{kRecordBlockSize}}) {
    MemoryFile file("first\nsecond wi");
    RecordReader reader;
    openRecordReader(reader, file.fd, 40, way.blockSize);
    std::string_view record;
    ASSERT_TRUE(nextRecordPrefix(reader, record));
    EXPECT_EQ(record, "first") << way;
    // The rest of the second record and a third one, longer than the smaller blocks.
    const std::string more = "thout its end yet\n" + std::string(9000, 'x') + "\nfourth\n";
    ASSERT_EQ(pwrite(file.fd, more.data(), more.size(), 15), static_cast<ssize_t>(more.size()));
    ASSERT_TRUE(nextRecordPrefix(reader, record));
    EXPECT_EQ(record, "second without its end yet") << way;
    ASSERT_TRUE(skipRecords(reader, 1));
    ASSERT_TRUE(nextRecordPrefix(reader, record));
    EXPECT_EQ(record, "fourth") << way;
    EXPECT_FALSE(nextRecordPrefix(reader, record));
    closeRecordReader(reader);
  }
}

TEST(Records, ALimitStopsAtTheFirstLongerRecordPassedOverOrRead) {
  const std::string fifty(50, 'x');
  struct Case {
    std::string content;
    int64_t readable;  // records before the one that is too long; -1: none is
  };
  const std::vector<Case> cases = {
      {"short\n" + fifty + "\n" + fifty + "y\nafter\n", 2},  // 50 characters pass, 51 do not
      {fifty + "\r\n", 0},                                   // a carriage return is a character like any
      {"a\n" + std::string(200, 'z'), 1},                    // a last record without its line feed
      {"a\n" + std::string(3000, 'z') + "\nb\n", 1},         // longer than a small block
      {"a\n" + fifty + "\nb", -1},
  };
  for (const Way& way : {Way{64}, Way{4096}, Way{kRecordBlockSize}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.content.substr(0, 60));
      const int64_t total = std::count(c.content.begin(), c.content.end(), '\n') + (c.content.back() != '\n');
      // Passed over.
      MemoryFile skipped(c.content);
      RecordReader reader;
      openRecordReader(reader, skipped.fd, 10, way.blockSize);
      limitRecordLength(reader, 50);
      EXPECT_EQ(skipRecords(reader, total), c.readable < 0) << way;
      EXPECT_EQ(reader.overlong, c.readable >= 0) << way;
      if (c.readable >= 0) {
        EXPECT_EQ(reader.records, c.readable) << way;
      }
      closeRecordReader(reader);
      // Read.
      MemoryFile read(c.content);
      openRecordReader(reader, read.fd, 10, way.blockSize);
      limitRecordLength(reader, 50);
      std::string_view record;
      int64_t records = 0;
      while (nextRecordPrefix(reader, record)) ++records;
      EXPECT_EQ(records, c.readable < 0 ? total : c.readable) << way;
      EXPECT_EQ(reader.overlong, c.readable >= 0) << way;
      closeRecordReader(reader);
    }
  }
  // Without a limit, a long record is a record like any other.
  EXPECT_EQ(prefixes(cases[3].content, 10, {64}), (std::vector<std::string>{"a", "zzzzzzzzzz", "b"}));
}

TEST(Records, ARequiredLengthStopsAtTheFirstRecordOfAnotherShapePassedOverOrRead) {
  // Records of 10 characters, the last not a blank; line ends of the first record's kind. Blocks smaller
  // than a record take it in pieces, passed over or read.
  const std::string good = "  1.2  3.4";
  struct Case {
    std::string content;
    int64_t readable;  // records before the first of another shape; -1: every record is whole
    int64_t length;    // that record's characters
    bool ended;        // it has a line end
  };
  const std::vector<Case> cases = {
      {good + "\n" + good + "\n" + good, -1, 0, true},  // the last without its line feed
      {good + "\r\n" + good + "\r\n" + good + "\r", -1, 0, true},
      {good + "\r\n" + good + "\r\n" + good, -1, 0, true},       // without its whole line end
      {good + "\n" + good + "\n\n" + good + "\n", 2, 0, true},   // an empty record
      {good + "\n" + std::string(10, ' ') + "\n", 1, 10, true},  // a blank one
      {good + "\n  1.2  3. \n", 1, 10, true},                    // the last character a blank
      {good + "\n  1.2\n  3.4\n", 1, 5, true},                   // a line feed spliced in
      {good + "\n" + good + "x\n", 1, 11, true},
      {good + "\r\n" + good + "\n", 1, 10, true},     // a line feed without its carriage return
      {good + "\n" + good + "\r\n", 1, 11, true},     // a carriage return in a file without them
      {good + "\n" + good + "\n  1.2", 2, 5, false},  // cut short
  };
  for (const Way& way : {Way{1}, Way{3}, Way{8}, Way{13}, Way{64}, Way{kRecordBlockSize}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.content);
      const int64_t total = std::count(c.content.begin(), c.content.end(), '\n') + (c.content.back() != '\n');
      // Passed over, then read.
      for (const bool read : {false, true}) {
        MemoryFile file(c.content);
        RecordReader reader;
        openRecordReader(reader, file.fd, 10, way.blockSize);
        requireRecordLength(reader, 10);
        int64_t records = 0;
        if (read) {
          std::string_view record;
          while (nextRecordPrefix(reader, record)) ++records;
        } else {
          EXPECT_EQ(skipRecords(reader, total), c.readable < 0) << way;
          records = reader.records;
        }
        EXPECT_EQ(records, c.readable < 0 ? total : c.readable) << way << (read ? " read" : " passed over");
        EXPECT_EQ(reader.misshapen, c.readable >= 0) << way << (read ? " read" : " passed over");
        if (c.readable >= 0) {
          EXPECT_EQ(reader.misshapenLength, c.length) << way;
          EXPECT_EQ(reader.misshapenEnded, c.ended) << way;
        }
        closeRecordReader(reader);
      }
    }
  }
}

TEST(Records, AFileWithoutLineEndsEndsAtTheLimit) {
  // Endless, and not one line feed in it.
  const int fd = open("/dev/zero", O_RDONLY);
  ASSERT_GE(fd, 0);
  RecordReader reader;
  openRecordReader(reader, fd, 10);
  limitRecordLength(reader, 65536);
  EXPECT_FALSE(skipRecords(reader, 2));
  EXPECT_TRUE(reader.overlong);
  EXPECT_EQ(reader.records, 0);
  EXPECT_LE(reader.bytesRead, static_cast<int64_t>(kRecordBlockSize));
  closeRecordReader(reader);
  close(fd);
}

TEST(Records, AWatchSeesTheFirstRecordsWhetherPassedOverOrRead) {
  const std::string content = "a\tb\nr2\r\nthird record\nr4\nr5\n";
  // Blocks that hold a whole record (of a longer one, the watch sees what the reader's prefix shows).
  for (const Way& way : {Way{13}, Way{64}, Way{4096}, Way{kRecordBlockSize}}) {
    MemoryFile file(content);
    RecordReader reader;
    openRecordReader(reader, file.fd, 2, way.blockSize);
    std::vector<std::string> seen;
    watchFirstRecords(reader, 3, 9, [&](int64_t index, std::string_view prefix) {
      EXPECT_EQ(index, static_cast<int64_t>(seen.size()));
      seen.emplace_back(prefix);
    });
    std::string_view record;
    ASSERT_TRUE(skipRecords(reader, 1)) << way;
    ASSERT_TRUE(nextRecordPrefix(reader, record)) << way;
    EXPECT_EQ(record, "r2") << "the reader's own prefix is as before; " << way;
    ASSERT_TRUE(skipRecords(reader, 3)) << way;
    EXPECT_FALSE(nextRecordPrefix(reader, record)) << way;
    EXPECT_EQ(seen, (std::vector<std::string>{"a       b", "r2", "third rec"})) << way;
    closeRecordReader(reader);
  }
}

TEST(Records, AReadFailureOfTheSystemEndsTheReadWithItsReason) {
  // A directory cannot be read as a file.
  const int fd = open("/", O_RDONLY);
  RecordReader reader;
  openRecordReader(reader, fd, 10);
  EXPECT_FALSE(skipRecords(reader, 1));
  EXPECT_EQ(EISDIR, reader.error);
  std::string_view record;
  EXPECT_FALSE(nextRecordPrefix(reader, record));
  closeRecordReader(reader);
  close(fd);
}

}  // namespace
