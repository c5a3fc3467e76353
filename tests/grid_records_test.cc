#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "grid/records.h"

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

// Every record's prefix, as the reader shows it.
std::vector<std::string> prefixes(const std::string& content, size_t prefixLength, size_t blockSize) {
  MemoryFile file(content);
  RecordReader reader;
  openRecordReader(reader, file.fd, "data", prefixLength, blockSize);
  std::vector<std::string> records;
  std::string_view record;
  while (nextRecordPrefix(reader, record)) records.emplace_back(record);
  closeRecordReader(reader);
  return records;
}

// Block sizes that put record ends and long records across block boundaries, and the program's own.
const size_t kBlockSizes[] = {1, 2, 3, 5, 8, 13, 64, kRecordBlockSize};

TEST(Records, SplitOnLineFeedsWithCarriageReturnsDroppedAndTabsExpanded) {
  const std::string content =
      "  1.23 -4.56\r\n"   // CR LF line end
      "\r\n"               // empty record
      "a\rb\r\rc\n"        // carriage returns anywhere
      "\tx\n"              // a tab at the start
      "abcdefg\tx\n"       // one blank to the next multiple of 8
      "abcdefgh\ty\n"      // a tab on a multiple of 8 still adds 8 blanks
      "ab\r\tz\n"          // the dropped CR does not count as a column
      "\n"
      "last without line feed";
  const std::vector<std::string> expected = {
      "  1.23 -4.56", "", "abc", "        x", "abcdefg x", "abcdefgh        y", "ab      z", "", "last without line feed"};
  for (const size_t block : kBlockSizes) EXPECT_EQ(prefixes(content, 100, block), expected) << "block " << block;
}

TEST(Records, OnlyThePrefixOfALongRecordIsShown) {
  const std::string longRecord = std::string(5000, '7') + "\t" + std::string(3000, '8');
  const std::string content = "short\n" + longRecord + "\r\n\tTAB\n";
  for (const size_t block : {size_t{3}, size_t{64}, size_t{4096}, kRecordBlockSize}) {
    const std::vector<std::string> records = prefixes(content, 12, block);
    EXPECT_EQ(records, (std::vector<std::string>{"short", "777777777777", "        TAB"})) << "block " << block;
    // A tab cut by the end of the prefix gives only the blanks that fit.
    EXPECT_EQ(prefixes("123456\t89\n", 7, block), std::vector<std::string>{"123456 "}) << "block " << block;
  }
}

TEST(Records, PlainRecordsAreShownInPlace) {
  MemoryFile file("  1.23  4.56\r\nab\tc\n");
  RecordReader reader;
  openRecordReader(reader, file.fd, "data", 100);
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
  for (const size_t block : kBlockSizes) {
    MemoryFile file(content);
    RecordReader reader;
    openRecordReader(reader, file.fd, "data", 10, block);
    std::string_view record;
    ASSERT_TRUE(skipRecords(reader, 0));
    ASSERT_TRUE(skipRecords(reader, 3)) << "block " << block;
    ASSERT_TRUE(nextRecordPrefix(reader, record));
    EXPECT_EQ(record, "r4") << "block " << block;
    ASSERT_TRUE(skipRecords(reader, 1)) << "the last record lacks its line feed but counts; block " << block;
    EXPECT_FALSE(nextRecordPrefix(reader, record));
    EXPECT_FALSE(skipRecords(reader, 1));
    closeRecordReader(reader);

    MemoryFile again(content);
    openRecordReader(reader, again.fd, "data", 10, block);
    EXPECT_FALSE(skipRecords(reader, 6)) << "block " << block;
    closeRecordReader(reader);
  }
}

TEST(Records, AFileThatEndsWithItsLineFeedHasNoFurtherRecord) {
  EXPECT_EQ(prefixes("a\nb\n", 10, kRecordBlockSize), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(prefixes("", 10, kRecordBlockSize), std::vector<std::string>{});
}

TEST(Records, AReadFailureOfTheSystemEndsTheRun) {
  // A directory cannot be read as a file.
  const int fd = open("/", O_RDONLY);
  RecordReader reader;
  openRecordReader(reader, fd, "scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new", 10);
  EXPECT_EXIT(skipRecords(reader, 1), testing::ExitedWithCode(2),
              "reading scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new: Is a directory");
  closeRecordReader(reader);
  close(fd);
}

}  // namespace
