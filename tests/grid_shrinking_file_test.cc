// A data file that is cut short while it is being read, as when a download is started over beside a
// running extraction. Read in blocks, the reader simply meets the end of the file. Mapped into
// memory, the characters that were cut away cannot be reached any more: the run must end in the I/O
// error end with a report, never in a crash.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "grid/records.h"

namespace {

// Reads ten records of a 90 KB file, cuts the file to 100 bytes and passes over the rest.
bool passOverAfterTheFileShrinks(size_t windowSize) {
  std::string content;
  for (int i = 0; i < 2000; ++i) content += std::string(44, 'a') + "\n";
  const int fd = memfd_create("data", 0);
  EXPECT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
  lseek(fd, 0, SEEK_SET);
  RecordReader reader;
  openRecordReader(reader, fd, "data", 10, 4096, windowSize);
  EXPECT_EQ(reader.mapped, windowSize > 0);
  std::string_view record;
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(nextRecordPrefix(reader, record));
  EXPECT_EQ(ftruncate(fd, 100), 0);
  const bool passed = skipRecords(reader, 1000);
  closeRecordReader(reader);
  close(fd);
  return passed;
}

TEST(ShrinkingFile, ReadInBlocksMeetsTheEnd) { EXPECT_FALSE(passOverAfterTheFileShrinks(0)); }

TEST(ShrinkingFile, MappedEndsInTheErrorEnd) {
  for (const size_t window : {size_t{2 * 4096}, kRecordWindowSize}) {
    EXPECT_EXIT(passOverAfterTheFileShrinks(window), testing::ExitedWithCode(2),
                "I/O error while reading data: the file was cut short while it was read")
        << "window " << window;
  }
}

}  // namespace
