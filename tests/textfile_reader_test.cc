// The reader on small data files: where every value of the box lands, the land-only storage, and
// every case of the table of endings with its exact lines and untouched output files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "dialog/run_files.h"
#include "driver/phases.h"
#include "grid/selection_window.h"
#include "support/console_harness.h"
#include "support/data_fixture.h"
#include "support/reader_endings.h"
#include "support/temp_path.h"
#include "text/field_format.h"
#include "textfile/data_reader.h"
#include "textfile/read_layout.h"

namespace {

using ValueOf = std::function<float(int year, int month, int row, int column)>;

// What reading the field the fixture wrote for `v` gives: the nearest double, then single precision.
float asRead(float v) {
  char text[7] = {};
  formatReal(text, v, 6, 2);
  return static_cast<float>(std::strtod(text, nullptr));
}

std::string withCarriageReturns(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// A run record prepared as the driver leaves it for the reader.
struct ReaderRun {
  ConsoleHarness harness;
  RunState& s;
  ReaderRun(const std::string& data, AreaSelection area, int yrmin, int yrmax) : s(*harness.state) {
    assign(s.dataFileName, "scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new");
    s.files.dataFd = memfd_create("data", 0);
    EXPECT_EQ(write(s.files.dataFd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
    lseek(s.files.dataFd, 0, SEEK_SET);
    s.area = area;
    s.span.yrmin = yrmin;
    s.span.yrmax = yrmax;
    s.cellsSaved = 99;
    computeSelectionWindow(s);
    composeRowRead(s);
  }
  ~ReaderRun() {
    if (s.files.dataFd >= 0) close(s.files.dataFd);
    releaseCellValues(s.cellValues);
  }
};

// Every cell of the box: its first value, whether it is stored, and every stored value.
void expectBoxHolds(const RunState& s, int firstYear, const ValueOf& value) {
  const CellValues& v = s.cellValues;
  const SelectionWindow& w = s.window;
  int land = 0;
  for (int row = w.rowFirst; row <= w.rowLast; ++row) {
    std::vector<int> columns;
    for (int c = w.colFirst; c <= w.colLast; ++c) columns.push_back(c);
    if (w.crossesDateLine) {
      for (int c = w.colFirst2; c <= w.colLast2; ++c) columns.push_back(c);
    }
    for (const int column : columns) {
      const float first = asRead(value(firstYear, 1, row, column));
      const float got = firstValue(v, row, column);
      if (std::isnan(first)) {
        EXPECT_TRUE(std::isnan(got)) << row << "," << column;
      } else {
        EXPECT_EQ(got, first) << row << "," << column;
      }
      const bool sea = first == MISSING_VALUE;
      EXPECT_EQ(v.storedSlot[boxIndex(v, row, column)] < 0, sea) << row << "," << column;
      if (sea) continue;
      ++land;
      const CellSeries series = cellSeries(v, row, column);
      for (int slot = 1; slot <= s.span.yearCount; ++slot) {
        for (int month = 1; month <= 12; ++month) {
          const float expected = asRead(value(firstYear + slot - 1, month, row, column));
          const float stored = cellValue(v, slot, month, row, column);
          const int64_t at = ((slot - 1) * 12 + month - 1) * series.stride;
          const float inSeries =
              series.hundredths != nullptr ? fromHundredths(series.hundredths[at]) : series.values[at];
          if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(stored) && std::isnan(inSeries));
          } else {
            EXPECT_EQ(stored, expected) << slot << "/" << month << " " << row << "," << column;
            EXPECT_EQ(inSeries, expected);
          }
        }
      }
    }
  }
  EXPECT_EQ(v.storedCells, land);
  EXPECT_GT(land, 0);
}

TEST(GridReader, ReadsTheOrdinaryBoxOfEveryMonthOfTheSpan) {
  // Rows 91..92, columns 341..344; the span 1902..1903 passes over the 4320 records of 1901.
  const ValueOf value = [](int y, int m, int r, int c) { return patternValue(1902, y, m, r, c); };
  const std::string data = boxRowsAmidBadFields(3, 91, 92, value);
  for (const std::string& text : {data, withCarriageReturns(data)}) {
    ReaderRun run(text, {45.0f, 44.0f, -8.0f, -10.0f}, 1902, 1903);
    ASSERT_EQ(run.s.window.rowFirst, 91);
    ASSERT_EQ(run.s.window.colFirst, 341);
    ASSERT_EQ(run.s.window.colLast, 344);
    readGridWindow(run.s);
    EXPECT_EQ(run.s.cellsSaved, 0);
    EXPECT_EQ(run.s.files.dataFd, -1);
    const CellValues& v = run.s.cellValues;
    const ReadLayout& layout = *v.layout;
    ASSERT_EQ(layout.rows.size(), 2u);
    EXPECT_EQ(layout.rows[0].row, 91);
    EXPECT_EQ(layout.rows[1].row, 92);
    ASSERT_EQ(layout.reads[0].columns.size(), 1u);
    EXPECT_EQ(layout.reads[0].columns[0].first, 341);
    EXPECT_EQ(layout.reads[0].columns[0].count, 4);
    EXPECT_EQ(v.yearCount, 2);
    expectBoxHolds(run.s, 1902, value);
    EXPECT_EQ(run.harness.output(), "");
  }
}

TEST(GridReader, ReadsBothSegmentsOfADateLineBox) {
  // Row 161, segment 1 columns 1..2, segment 2 columns 719..720: the first and the last field of
  // each record land in columns 1 and 720.
  const ValueOf value = [](int y, int m, int r, int c) { return patternValue(1901, y, m, r, c); };
  ReaderRun run(boxRowsAmidBadFields(1, 161, 161, value), {10.0f, 9.5f, -179.0f, 179.0f}, 1901, 1901);
  ASSERT_TRUE(run.s.window.crossesDateLine);
  ASSERT_EQ(run.s.window.colLast, 2);
  ASSERT_EQ(run.s.window.colFirst2, 719);
  readGridWindow(run.s);
  const std::vector<ColumnRange>& columns = run.s.cellValues.layout->reads[0].columns;
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[0].first, 1);
  EXPECT_EQ(columns[0].count, 2);
  EXPECT_EQ(columns[1].first, 719);
  EXPECT_EQ(columns[1].count, 2);
  expectBoxHolds(run.s, 1901, value);
}

TEST(GridReader, FieldsOutsideTheFilesOwnShapeAreReadExactly) {
  // Rows 91..92, columns 341..344 of 1901..1902. Sea cells: (91,341), (91,344), (92,343).
  const ValueOf plain = [](int y, int m, int r, int c) { return patternValue(1901, y, m, r, c); };
  const std::string data = boxRowsAmidBadFields(2, 91, 92, plain);
  const auto field = [&](const std::string& text, int yearIndex, int month, int row, int column) {
    return recordStart(text, (yearIndex * 12 + month - 1) * 360 + row - 1) + static_cast<size_t>(column - 1) * 6;
  };
  // Another spelling of a land value and of the sea marker: the values stay hundredths.
  std::string spelled = data;
  spelled.replace(field(spelled, 1, 2, 92, 341), 6, "  1234");
  spelled.replace(field(spelled, 0, 4, 91, 344), 6, " -9999");
  // A land value that hundredths cannot hold: from then on the values are kept as read.
  std::string wide = spelled;
  wide.replace(field(wide, 0, 3, 91, 342), 6, "500.00");
  const ValueOf spelledValue = [&](int y, int m, int r, int c) {
    return y == 1902 && m == 2 && r == 92 && c == 341 ? 12.34f : plain(y, m, r, c);
  };
  const ValueOf wideValue = [&](int y, int m, int r, int c) {
    return y == 1901 && m == 3 && r == 91 && c == 342 ? 500.0f : spelledValue(y, m, r, c);
  };
  for (const bool isWide : {false, true}) {
    ReaderRun run(isWide ? wide : spelled, {45.0f, 44.0f, -8.0f, -10.0f}, 1901, 1902);
    readGridWindow(run.s);
    EXPECT_EQ(run.s.cellValues.hundredths == nullptr, isWide);
    expectBoxHolds(run.s, 1901, isWide ? wideValue : spelledValue);
    EXPECT_EQ(run.harness.output(), "");
  }
}

TEST(GridReader, RecordsThatAreAllFieldsOfTheBoxAreReadTheSame) {
  // Columns 1..4 of rows 91..92, whose records hold exactly those four fields, so each record ends
  // just where the read of the box ends; sea is sea in every month, as in the data file. February
  // 1901 has odd records: row 91 stops after three fields and row 92 holds a field cut short, so the
  // line feed that follows the place where a full record would end belongs to the next record.
  // Others go on after the four fields: with a carriage return, or with a bad field the read never
  // looks at.
  const ValueOf plain = [](int y, int m, int r, int c) {
    return (r + c) % 3 == 0 ? MISSING_VALUE : patternValue(1901, y, m, r, c);
  };
  const std::string data = makeDataText(2, [&](int year, int month, int row) -> std::string {
    if (row < 91 || row > 92) return "";
    if (year == 1901 && month == 2)
      return row == 91 ? fieldsRecord(3, [&](int c) { return plain(year, month, row, c); }) : "  1.5";
    if (year == 1901 && month == 3 && row == 92)
      return fieldsRecord(4, [&](int c) { return plain(year, month, row, c); }) + "\r";
    if (year == 1902 && month == 5 && row == 91)
      return "  1234" + fieldsRecord(3, [&](int c) { return plain(year, month, row, c + 1); });
    if (year == 1902 && month == 6 && row == 92)
      return fieldsRecord(4, [&](int c) { return plain(year, month, row, c); }) + kBadField;
    return fieldsRecord(4, [&](int c) { return plain(year, month, row, c); });
  });
  const ValueOf expected = [&](int y, int m, int r, int c) {
    if (y == 1901 && m == 2) return r == 91 ? (c < 4 ? plain(y, m, r, c) : 0.0f) : (c == 1 ? 1.5f : 0.0f);
    if (y == 1902 && m == 5 && r == 91 && c == 1) return 12.34f;
    return plain(y, m, r, c);
  };
  ReaderRun run(data, {45.0f, 44.0f, -178.0f, -180.0f}, 1901, 1902);
  ASSERT_EQ(run.s.window.colFirst, 1);
  ASSERT_EQ(run.s.window.colLast, 4);
  readGridWindow(run.s);
  expectBoxHolds(run.s, 1901, expected);
  EXPECT_EQ(run.harness.output(), "");
}

TEST(GridReader, ABoxWithoutRowsPassesOverEveryRecord) {
  // latMax = latMin: no row, so not a single field is converted, however bad.
  std::string bad;
  for (int c = 0; c < 720; ++c) bad += kBadField;
  ReaderRun run(makeDataText(2, [&](int, int, int) { return bad; }), {45.0f, 45.0f, 20.0f, -10.0f}, 1901, 1902);
  ASSERT_EQ(run.s.window.rowCount, 0);
  readGridWindow(run.s);
  EXPECT_EQ(run.s.cellValues.storedCells, 0);
  EXPECT_EQ(run.s.files.dataFd, -1);
  EXPECT_EQ(run.harness.output(), "");
}

// Output files that exist before the run, opened as at start-up.
struct ExistingOutputs {
  std::string folder;
  ExistingOutputs(RunState& s) {
    folder = makeTempFolder("reader");
    std::ofstream(folder + "/out.TSF") << "earlier time series\n";
    std::ofstream(folder + "/out.XY") << "earlier cell list\n";
    openOutputFile(s.files.timeSeries, folder + "/out.TSF");
    openOutputFile(s.files.cellList, folder + "/out.XY");
  }
  void expectUntouched(RunState& s) {
    closeOutputFile(s.files.timeSeries);
    closeOutputFile(s.files.cellList);
    std::ifstream tsf(folder + "/out.TSF"), xy(folder + "/out.XY");
    std::string a((std::istreambuf_iterator<char>(tsf)), {}), b((std::istreambuf_iterator<char>(xy)), {});
    EXPECT_EQ(a, "earlier time series\n");
    EXPECT_EQ(b, "earlier cell list\n");
  }
};

class GridReaderEndingCases : public testing::TestWithParam<ReaderEnding> {};

TEST_P(GridReaderEndingCases, EndAsTheTableSays) {
  const ReaderEnding& c = GetParam();
  ReaderRun run(c.data(), c.box, c.firstYear, c.lastYear);
  if (c.segment1Columns >= 0) {
    ASSERT_EQ(run.s.window.colCount1, c.segment1Columns);
  }
  ExistingOutputs outputs(run.s);
  EXPECT_EXIT(readGridWindow(run.s), testing::ExitedWithCode(c.exitStatus),
              c.errorReport.empty() ? std::string("^$") : c.errorReport);
  EXPECT_EQ(run.harness.output(), c.consoleLines);
  outputs.expectUntouched(run.s);
}

INSTANTIATE_TEST_SUITE_P(Table, GridReaderEndingCases, testing::ValuesIn(readerEndings()),
                         [](const testing::TestParamInfo<ReaderEnding>& ending) {
                           return std::string(ending.param.name);
                         });

TEST(GridReaderEndings, ALastBoxRowWithoutItsLineFeedIsStillRead) {
  // The box is the last row of the grid, and December's record of it lacks its line feed: it is
  // read as if the line feed were there.
  std::string data = boxRowsAmidBadFields(1, 360, 360, plainValue);
  data.pop_back();
  ReaderRun run(data, {-89.5f, -90.0f, -8.0f, -10.0f}, 1901, 1901);
  ASSERT_EQ(run.s.window.rowFirst, 360);
  readGridWindow(run.s);
  EXPECT_EQ(run.s.cellValues.storedCells, 4);
  EXPECT_EQ(cellValue(run.s.cellValues, 1, 12, 360, 344), asRead(plainValue(1901, 12, 360, 344)));
}

}  // namespace

namespace {

// Two stretches of columns in each of rows 91..94, read over two years.
ReadLayout twoStretches() {
  std::vector<std::vector<ColumnRange>> columnsOfRow(95);
  for (int row = 91; row <= 94; ++row) columnsOfRow[row] = {{341, 6}, {400, 3}};
  return layoutForColumns(columnsOfRow);
}

int dataFile(const std::string& text) {
  const int fd = memfd_create("data", 0);
  EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  lseek(fd, 0, SEEK_SET);
  return fd;
}

}  // namespace

// A block kept in a file (as a run of many regions keeps it) holds what one in memory does, in both
// forms, and the series copied out of it are the cells' own.
TEST(GridReader, ABlockKeptInAFileHoldsTheSameValues) {
  const ReadLayout layout = twoStretches();
  const std::string folder = ::testing::TempDir();
  for (const bool wholeHundredths : {true, false}) {
    SCOPED_TRACE(wholeHundredths ? "hundredths" : "single precision");
    const ValueOf value = [&](int y, int m, int r, int c) {
      const float v = patternValue(1901, y, m, r, c);
      return wholeHundredths && std::isnan(v) ? 1.0f : v;  // NaN turns the block into floats
    };
    const std::string data = boxRowsAmidBadFields(2, 91, 94, value);
    CellValues memory;
    CellValues spilled;
    spilled.spillFolder = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(spilled.spillFolder, 0);
    spilled.spillAbove = 0;
    for (CellValues* cells : {&memory, &spilled}) {
      const int fd = dataFile(data);
      EXPECT_EQ(readCells(fd, layout, 0, 2, *cells).kind, ReadOutcome::Kind::Done);
      close(fd);
    }
    close(spilled.spillFolder);
    EXPECT_FALSE(memory.spilled);
    EXPECT_TRUE(spilled.spilled);
    EXPECT_EQ(spilled.hundredths != nullptr, wholeHundredths);
    ASSERT_EQ(memory.storedCells, spilled.storedCells);
    // Every other stored cell, backwards: runs of one, and the copy in the order asked for.
    std::vector<int32_t> slots;
    for (int32_t slot = static_cast<int32_t>(memory.storedCells) - 1; slot >= 0; slot -= 2) slots.push_back(slot);
    slots.insert(slots.end(), {0, 1, 2, 3});  // and a run of four
    for (const CellValues* cells : {&memory, &spilled}) {
      std::vector<int16_t> hundredths;
      std::vector<float> values;
      copyStoredSeries(*cells, slots, hundredths, values);
      EXPECT_EQ(hundredths.empty(), !wholeHundredths);
      EXPECT_EQ(values.empty(), wholeHundredths);
      for (int64_t k = 0; k < 24; ++k) {
        for (size_t i = 0; i < slots.size(); ++i) {
          const size_t at = static_cast<size_t>(k * memory.storedCells + slots[i]);
          const size_t copied = static_cast<size_t>(k) * slots.size() + i;
          if (wholeHundredths) {
            EXPECT_EQ(hundredths[copied], memory.hundredths[at]);
            EXPECT_EQ(cells->hundredths[at], memory.hundredths[at]);
          } else {
            EXPECT_TRUE(values[copied] == memory.values[at] ||
                        (std::isnan(values[copied]) && std::isnan(memory.values[at])));
            EXPECT_TRUE(cells->values[at] == memory.values[at] ||
                        (std::isnan(cells->values[at]) && std::isnan(memory.values[at])));
          }
        }
      }
    }
    releaseCellValues(memory);
    releaseCellValues(spilled);
  }
}
