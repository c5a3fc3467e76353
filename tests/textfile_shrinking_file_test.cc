// A data file that is cut short while it is being read, as when a download is started over beside a
// running extraction: the reader simply meets the end of the file, and the pass says where.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "grid/data_file_layout.h"
#include "support/data_fixture.h"
#include "textfile/data_reader.h"
#include "textfile/records.h"
#include "textfile/window_row_read.h"

namespace {

// Reads ten records of a 90 KB file, cuts the file to 100 bytes and passes over the rest.
TEST(ShrinkingFile, ReadInBlocksMeetsTheEnd) {
  std::string content;
  for (int i = 0; i < 2000; ++i) content += std::string(44, 'a') + "\n";
  const int fd = memfd_create("data", 0);
  ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
  lseek(fd, 0, SEEK_SET);
  RecordReader reader;
  openRecordReader(reader, fd, 10, 4096);
  std::string_view record;
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(nextRecordPrefix(reader, record));
  EXPECT_EQ(ftruncate(fd, 100), 0);
  EXPECT_FALSE(skipRecords(reader, 1000));
  EXPECT_EQ(0, reader.error);
  closeRecordReader(reader);
  close(fd);
}

// A pass over two years whose file is cut after its first year while the pass is in its first months:
// it ends where the file now ends, at the first record of the second year that is missing.
TEST(ShrinkingFile, APassEndsAtTheFirstRecordTheShorterFileLacks) {
  // Records of full length (blanks outside the box), so that the file is many times the reader's block
  // and most of it is still unread when the file is cut.
  const std::string data = makeDataText(2, [](int, int, int row) {
    return row >= 100 && row <= 102 ? fieldsRecord(720, [](int column) { return static_cast<float>(column % 5); })
                                    : std::string(kGridColumns * kFieldWidth, ' ');
  });
  const int fd = memfd_create("data", 0);
  ASSERT_EQ(write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
  lseek(fd, 0, SEEK_SET);
  // The records of the first year, and what the file keeps of them.
  size_t firstYearBytes = 0;
  for (int record = 0; record < kRecordsPerYear; ++record) firstYearBytes = data.find('\n', firstYearBytes) + 1;
  SelectionWindow window{100, 102, 3, false, 11, 20, 10, 0, 0, 0};
  const ReadLayout layout = layoutForWindow(window, planWindowRowRead(window, kGridColumns));
  CellValues cells;
  bool cut = false;
  const ReadOutcome outcome = readCells(fd, layout, 0, 2, cells, {}, [&](int64_t) {
    if (!cut) cut = ftruncate(fd, static_cast<off_t>(firstYearBytes)) == 0;
  });
  EXPECT_TRUE(cut);
  EXPECT_EQ(ReadOutcome::Kind::EndPassingOver, outcome.kind);
  EXPECT_EQ(kRecordsPerYear + 1, outcome.record);
  EXPECT_EQ(1, outcome.row);
  releaseCellValues(cells);
  close(fd);
}

}  // namespace
