// The time-series file written from a hand-filled run record: block layout, the land test, the walk
// order in both kinds of box, and that the three outputs of a cell always go together.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "dialog/run_files.h"
#include "driver/phases.h"
#include "output/cell_blocks.h"
#include "support/console_harness.h"
#include "support/file_contents.h"
#include "support/padded_text.h"
#include "support/temp_path.h"

namespace {

using ValueOf = std::function<float(int yearSlot, int month, int row, int column)>;

// Storage laid out as the reader leaves it: January of the first year for every cell of the box, the
// whole span for land cells only, month by month, cells in walk order; as hundredths when every
// stored value is one, as the values themselves otherwise.
struct HandValues {
  std::vector<float> first;
  std::vector<int32_t> slots;
  std::vector<float> values;
  std::vector<int16_t> hundredths;
};

// Columns of one row of the box in walk order.
std::vector<int> walkColumns(const SelectionWindow& w) {
  std::vector<int> columns;
  for (int c = w.colFirst; c <= w.colLast; ++c) columns.push_back(c);
  if (w.crossesDateLine) {
    for (int c = w.colFirst2; c <= w.colLast2; ++c) columns.push_back(c);
  }
  return columns;
}

void fillCellValues(RunState& s, HandValues& h, const ValueOf& value) {
  const SelectionWindow& w = s.window;
  CellValues& v = s.cellValues;
  // The cells as the reader lays them out for the box; the row read itself is never used here.
  s.readLayout = layoutForWindow(w, RowReadPlan{});
  v.layout = &s.readLayout;
  v.yearCount = s.span.yearCount;
  const size_t boxCells = static_cast<size_t>(s.readLayout.valueCount);
  h.first.assign(boxCells, 0.0f);
  h.slots.assign(boxCells, -1);
  std::vector<std::pair<int, int>> land;
  for (int r = w.rowFirst; r <= w.rowLast; ++r) {
    for (int c : walkColumns(w)) {
      const int64_t box = boxIndex(v, r, c);
      h.first[box] = value(1, 1, r, c);
      if (h.first[box] != MISSING_VALUE) {
        h.slots[box] = static_cast<int32_t>(land.size());
        land.push_back({r, c});
      }
    }
  }
  const size_t stored = land.size();
  h.values.assign(stored * 12 * static_cast<size_t>(v.yearCount), 0.0f);
  for (int y = 1; y <= v.yearCount; ++y) {
    for (int m = 1; m <= 12; ++m) {
      for (size_t k = 0; k < stored; ++k) {
        h.values[((y - 1) * 12 + (m - 1)) * stored + k] = value(y, m, land[k].first, land[k].second);
      }
    }
  }
  v.firstMonth = h.first.data();
  v.storedSlot = h.slots.data();
  v.storedCells = static_cast<int64_t>(stored);
  v.values = h.values.data();
  v.hundredths = nullptr;
  for (const float storedValue : h.values) {
    if (toHundredths(storedValue) == kNotHundredths) return;
    h.hundredths.push_back(toHundredths(storedValue));
  }
  v.values = nullptr;
  v.hundredths = h.hundredths.data();
}

// A path of its own for every file a test makes, so that two runs of one test never share a file.

// A run record as the driver and the reader leave it before the output phase.
struct OutputRun {
  ConsoleHarness harness;
  RunState& s = *harness.state;
  HandValues hand;
  std::string tsf = tempPath("tsf");
  std::string xy = tempPath("xy");

  OutputRun(int yrmin, int yrmax, SelectionWindow window, const ValueOf& value, const std::string& oldTsf = "",
            const std::string& oldXy = "") {
    assign(s.dataSetTag, "scPDSI.dat.");
    assign(s.lastYearTag, "2016");
    assign(s.recordFormatTag, "RFMT=(1x,i4,12f6.2)");
    for (int c = 1; c <= kGridColumns; ++c) s.lonCentres[c] = -179.75f + 0.5f * static_cast<float>(c - 1);
    for (int r = 1; r <= kGridRows; ++r) s.latCentres[r] = 89.75f - 0.5f * static_cast<float>(r - 1);
    s.span.yrmin = yrmin;
    s.span.yrmax = yrmax;
    s.span.yearCount = yrmax - yrmin + 1;
    s.window = window;
    fillCellValues(s, hand, value);
    writeFile(tsf, oldTsf);
    writeFile(xy, oldXy);
    openOutputFile(s.files.timeSeries, tsf);
    openOutputFile(s.files.cellList, xy);
  }
  ~OutputRun() {
    // Files a test left open (its closing ran in a death test's child) are closed here, so their
    // buffers are not left behind.
    closeOutputFile(s.files.timeSeries);
    closeOutputFile(s.files.cellList);
    std::remove(tsf.c_str());
    std::remove(xy.c_str());
  }
  // Writes the blocks and closes both files, as the summary does.
  void write() {
    writeCellBlocks(s);
    closeOutputFile(s.files.timeSeries);
    closeOutputFile(s.files.cellList);
  }
};

SelectionWindow ordinaryWindow(int rowFirst, int rowLast, int colFirst, int colLast) {
  SelectionWindow w;
  w.rowFirst = rowFirst;
  w.rowLast = rowLast;
  w.rowCount = rowLast - rowFirst + 1;
  w.colFirst = colFirst;
  w.colLast = colLast;
  w.colCount1 = colLast - colFirst + 1;
  return w;
}

SelectionWindow dateLineWindow(int rowFirst, int rowLast, int colLast, int colFirst2) {
  SelectionWindow w = ordinaryWindow(rowFirst, rowLast, 1, colLast);
  w.crossesDateLine = true;
  w.colFirst2 = colFirst2;
  w.colLast2 = kGridColumns;
  w.colCount2 = kGridColumns - colFirst2 + 1;
  return w;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "text does not end with a line end";
  return lines;
}

const std::string kHeaderTags = "    scPDSI.dat.  2016                       RFMT=(1x,i4,12f6.2)";

TEST(CellBlocks, WorkedExampleBlockOfTwoYears) {
  const float y2015[] = {-1.23f, -0.87f, 0.05f, 1.5f, 2.31f, 3.07f, 0.0f, -0.12f, -2.5f, -4.01f, -3.33f, -2.98f};
  const float y2016[] = {-2.75f, -1.9f, -0.64f, 0.42f, 1.18f, 2.6f, 4.15f, 5.02f, 3.77f, 2.09f, 0.86f, -99.99f};
  OutputRun run(2015, 2016, ordinaryWindow(89, 89, 381, 381),
                [&](int y, int m, int, int) { return (y == 1 ? y2015 : y2016)[m - 1]; });
  run.write();
  EXPECT_EQ(pad("    10.250   45.750" + kHeaderTags, 128) + "\n" +
                " 2015 -1.23 -0.87  0.05  1.50  2.31  3.07  0.00 -0.12 -2.50 -4.01 -3.33 -2.98\n"
                " 2016 -2.75 -1.90 -0.64  0.42  1.18  2.60  4.15  5.02  3.77  2.09  0.86-99.99\n",
            readFile(run.tsf));
  EXPECT_EQ(pad("    10.250   45.750    scPDSI.dat.     2016", 66) + "\n", readFile(run.xy));
  EXPECT_EQ(pad("       1    10.250    45.750   scPDSI.dat.     2016", 74) + "\n", run.harness.output());
  EXPECT_EQ(1, run.s.cellsSaved);
}

TEST(CellBlocks, LandTestLooksAtTheFirstValueOnly) {
  // Row 50 (65.25), columns 1..4: sea with later values, land with later missing values, NaN first,
  // and a cell that is sea throughout.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  OutputRun run(1901, 1901, ordinaryWindow(50, 50, 1, 4), [&](int, int m, int, int c) {
    switch (c) {
      case 1:
        return m == 1 ? -99.99f : 1.0f;
      case 2:
        return m == 1 ? 0.25f : -99.99f;
      case 3:
        return m == 1 ? nan : 2.0f;
      default:
        return -99.99f;
    }
  });
  run.write();
  EXPECT_EQ(pad("  -179.250   65.250" + kHeaderTags, 128) + "\n" +
                " 1901  0.25-99.99-99.99-99.99-99.99-99.99-99.99-99.99-99.99-99.99-99.99-99.99\n" +
                pad("  -178.750   65.250" + kHeaderTags, 128) + "\n" +
                " 1901   NaN  2.00  2.00  2.00  2.00  2.00  2.00  2.00  2.00  2.00  2.00  2.00\n",
            readFile(run.tsf));
  EXPECT_EQ(2, run.s.cellsSaved);
}

TEST(CellBlocks, DateLineRowListsEastOfTheMeridianFirst) {
  // lonMin 170.0 / lonMax -170.0 on rows 50..51: columns 1..20 then 701..720.
  OutputRun run(1901, 1902, dateLineWindow(50, 51, 20, 701), [](int y, int m, int r, int c) {
    // Every odd column is land, so both segments of both rows hold some.
    if (c % 2 != 1) return y == 1 && m == 1 ? -99.99f : 7.0f;
    return static_cast<float>(r - 50) + static_cast<float>(c) / 1000.0f + static_cast<float>(y);
  });
  run.write();

  std::vector<std::string> expectedList, expectedConsole, expectedHeaders;
  int n = 0;
  for (int r = 50; r <= 51; ++r) {
    for (int c : walkColumns(run.s.window)) {
      if (c % 2 != 1) continue;
      char lonLat[700];
      std::snprintf(lonLat, sizeof lonLat, " %9.3f%9.3f", -179.75 + 0.5 * (c - 1), 89.75 - 0.5 * (r - 1));
      char console[700];
      std::snprintf(console, sizeof console, "  %6d%10.3f%10.3f", ++n, -179.75 + 0.5 * (c - 1), 89.75 - 0.5 * (r - 1));
      expectedHeaders.push_back(pad(std::string(lonLat) + kHeaderTags, 128));
      expectedList.push_back(c <= 20 ? pad(std::string(lonLat) + "    scPDSI.dat.     2016", 66)
                                     : pad(std::string(lonLat) + "    scPDSI.dat.  2016", 63));
      expectedConsole.push_back(pad(std::string(console) + "   scPDSI.dat.     2016", 74));
    }
  }
  ASSERT_EQ(40, n);
  EXPECT_EQ("  -179.750   65.250    scPDSI.dat.     2016", expectedList.front().substr(0, 43));
  EXPECT_EQ(n, run.s.cellsSaved);
  EXPECT_EQ(expectedList, linesOf(readFile(run.xy)));
  EXPECT_EQ(expectedConsole, linesOf(run.harness.output()));

  // Blocks of three lines, in the same order as the list.
  const std::vector<std::string> tsf = linesOf(readFile(run.tsf));
  ASSERT_EQ(3u * expectedHeaders.size(), tsf.size());
  for (size_t k = 0; k < expectedHeaders.size(); ++k) {
    EXPECT_EQ(expectedHeaders[k], tsf[3 * k]);
    EXPECT_EQ(" 1901", tsf[3 * k + 1].substr(0, 5));
    EXPECT_EQ(" 1902", tsf[3 * k + 2].substr(0, 5));
    EXPECT_EQ(77u, tsf[3 * k + 1].size());
  }
  // The segment-2 cell at 175.25 of row 50 (column 711).
  EXPECT_NE(std::find(expectedList.begin(), expectedList.end(), pad("   175.250   65.250    scPDSI.dat.  2016", 63)),
            expectedList.end());
}

TEST(CellBlocks, SegmentTwoIsNotVisitedOutsideTheDateLineCase) {
  SelectionWindow w = ordinaryWindow(50, 50, 10, 10);
  w.colFirst2 = 700;  // leftovers that must be ignored
  w.colLast2 = 720;
  OutputRun run(1901, 1901, w, [](int, int, int, int) { return 1.0f; });
  run.write();
  EXPECT_EQ(1, run.s.cellsSaved);
  EXPECT_EQ(1u, linesOf(readFile(run.xy)).size());
}

TEST(CellBlocks, BoxWithoutLandLeavesEarlierFilesUntouched) {
  struct Case {
    const char* what;
    SelectionWindow window;
  };
  SelectionWindow noRows = ordinaryWindow(50, 50, 1, 10);
  noRows.rowFirst = 361;
  noRows.rowLast = 0;
  noRows.rowCount = 0;
  SelectionWindow noColumns = dateLineWindow(50, 52, 0, 721);
  noColumns.colFirst = 721;
  noColumns.colCount1 = 0;
  noColumns.colLast2 = 0;
  noColumns.colCount2 = 0;
  for (const Case& c :
       {Case{"all sea", ordinaryWindow(1, 360, 1, 720)}, Case{"no rows", noRows}, Case{"no columns", noColumns}}) {
    OutputRun run(
        1901, 1905, c.window, [](int, int, int, int) { return -99.99f; }, "old series\nlines\n", "old list\n");
    run.write();
    EXPECT_EQ("old series\nlines\n", readFile(run.tsf)) << c.what;
    EXPECT_EQ("old list\n", readFile(run.xy)) << c.what;
    EXPECT_EQ("", run.harness.output()) << c.what;
    EXPECT_EQ(0, run.s.cellsSaved) << c.what;
  }
}

TEST(CellBlocks, LongerEarlierFilesHoldExactlyThisRunsOutput) {
  const std::string old(100000, 'x');
  OutputRun run(
      1901, 1901, ordinaryWindow(10, 10, 10, 10), [](int, int, int, int) { return 1.0f; }, old, old);
  run.write();
  EXPECT_EQ(128u + 1 + 77 + 1, readFile(run.tsf).size());
  EXPECT_EQ(66u + 1, readFile(run.xy).size());
}

TEST(CellBlocks, FullGlobeOfLandKeepsTheOutputsTogether) {
  // Every cell is land and carries its own numbers, so any mix-up between cells shows.
  OutputRun run(2012, 2012, ordinaryWindow(1, 360, 1, 720), [](int y, int m, int r, int c) {
    return static_cast<float>((r * 7 + c * 3 + y * 11 + m) % 1000) / 100.0f;
  });
  run.write();
  ASSERT_EQ(259200, run.s.cellsSaved);
  const std::vector<std::string> tsf = linesOf(readFile(run.tsf));
  const std::vector<std::string> xy = linesOf(readFile(run.xy));
  const std::vector<std::string> console = linesOf(run.harness.output());
  ASSERT_EQ(2u * 259200, tsf.size());
  ASSERT_EQ(259200u, xy.size());
  ASSERT_EQ(259200u, console.size());
  for (int k : {0, 719, 720, 130000, 258480, 259199}) {
    const int r = 1 + k / 720, c = 1 + k % 720;
    char lonLat[32];
    std::snprintf(lonLat, sizeof lonLat, " %9.3f%9.3f", -179.75 + 0.5 * (c - 1), 89.75 - 0.5 * (r - 1));
    EXPECT_EQ(lonLat, tsf[2 * k].substr(0, 19));
    EXPECT_EQ(lonLat, xy[k].substr(0, 19));
    char expected[96];
    std::snprintf(expected, sizeof expected, "  %6d%10.3f%10.3f", k + 1, -179.75 + 0.5 * (c - 1),
                  89.75 - 0.5 * (r - 1));
    EXPECT_EQ(expected, console[k].substr(0, 28));
    std::string year = " 2012";
    for (int m = 1; m <= 12; ++m) {
      char field[16];
      std::snprintf(field, sizeof field, "%6.2f", ((r * 7 + c * 3 + 11 + m) % 1000) / 100.0);
      year += field;
    }
    EXPECT_EQ(year, tsf[2 * k + 1]);
  }
}

TEST(CellBlocks, HeaderLineHasTheBytesOfItsFormatText) {
  // Every grid centre, and values the grid never has: too wide, rounding at the last decimal, NaN.
  std::vector<float> values;
  for (int c = 1; c <= kGridColumns; ++c) values.push_back(-179.75f + 0.5f * static_cast<float>(c - 1));
  for (const float odd : {-0.0004f, 0.0005f, 99999.999f, -9999.9995f, 123456.7f, std::nanf("")}) values.push_back(odd);
  OutputRun direct(1901, 1901, ordinaryWindow(1, 1, 1, 1), [](int, int, int, int) { return 1.0f; });
  OutputRun formatted(1901, 1901, ordinaryWindow(1, 1, 1, 1), [](int, int, int, int) { return 1.0f; });
  const YearLines noYears = prepareYearLines(1901, 0);
  const int16_t none = 0;
  for (size_t k = 0; k < values.size(); ++k) {
    const float longitude = values[k], latitude = values[values.size() - 1 - k];
    const LineTags tags{direct.s.dataSetTag, direct.s.lastYearTag, direct.s.recordFormatTag};
    writeCellBlock(direct.s.files.timeSeries, tags, noYears, 1901, longitude, latitude, {&none, nullptr, 1});
    RunState& f = formatted.s;
    writeFormatted(f.files.timeSeries, "(1x,2f9.3,4x,3a)"_fmt,
                   {longitude, latitude, f.dataSetTag, f.lastYearTag, f.recordFormatTag});
  }
  closeOutputFile(direct.s.files.timeSeries);
  closeOutputFile(formatted.s.files.timeSeries);
  EXPECT_TRUE(readFile(direct.tsf) == readFile(formatted.tsf));
  EXPECT_EQ(readFile(direct.tsf).size(), 129u * values.size());
}

TEST(CellBlocksDeathTest, WriteFailureEndsInTheErrorEnd) {
  OutputRun run(1901, 1901, ordinaryWindow(10, 10, 10, 10), [](int, int, int, int) { return 1.0f; });
  closeOutputFile(run.s.files.timeSeries);
  openOutputFile(run.s.files.timeSeries, "/dev/full");
  EXPECT_EXIT(writeCellBlocks(run.s), ::testing::ExitedWithCode(2), "writing /dev/full");
}

}  // namespace
