// Complete extractions on small data files: the time-series file, the cell list file, the console
// cell lines and the summary, byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/data_fixture.h"
#include "support/dialog_extraction.h"
#include "support/file_contents.h"
#include "support/padded_text.h"
#include "support/program_run.h"

namespace {

// Runs a whole extraction in a fresh folder; earlier output files are laid down first when given.
Extraction extract(const std::string& data, const std::string& answers,
                   const std::optional<std::string>& earlierTimeSeries = std::nullopt,
                   const std::optional<std::string>& earlierCellList = std::nullopt) {
  // Each call gets a fresh folder, so earlier files exist only when the caller passes them in.
  const std::string folder = makeProgramFolder();
  const Extraction e = runExtraction(folder, data, answers, {earlierTimeSeries, earlierCellList});
  EXPECT_TRUE(e.dialogsEnded) << e.run.out;
  // Both output files must exist even when no cell is saved.
  EXPECT_TRUE(fileExists(folder + "/" + std::string(kTimeSeriesFileName)));
  EXPECT_TRUE(fileExists(folder + "/" + std::string(kCellListFileName)));
  return e;
}

// The time-series block header: the cell's longitude and latitude, fixed text, and the record
// format, brought to 128 characters by pad.
std::string header(const std::string& lonLat) {
  return pad(lonLat + "    scPDSI.dat.  2016                       RFMT=(1x,i4,12f6.2)", 128) + "\n";
}
std::string listLine(const std::string& lonLat) { return pad(lonLat + "    scPDSI.dat.     2016", 66) + "\n"; }
// Cells past the date line, in columns 701..720, are listed with three fewer spaces before 2016
// and a width of 63 instead of 66.
std::string listLineSegment2(const std::string& lonLat) { return pad(lonLat + "    scPDSI.dat.  2016", 63) + "\n"; }
std::string consoleLine(const std::string& numberLonLat) {
  return pad(numberLonLat + "   scPDSI.dat.     2016", 74) + "\n";
}

// Both counts are right-aligned in 10 columns; 96 bytes is more than the two lines need.
std::string summary(int defined, int saved) {
  char counts[96];
  std::snprintf(counts, sizeof counts, " %10d Grids Defined\n %10d Grids Selected and Saved\n", defined, saved);
  return "\n\n PROGRAM TERMINATING NORMALLY\n" + std::string(counts) +
         pad(" Output is in file :> scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new.TSF", 87) + "\n";
}

void expectCleanEnd(const Extraction& e) {
  EXPECT_EQ(0, e.run.exitStatus);
  EXPECT_EQ("", e.run.err);
}

// Rows 91..92 (44.75, 44.25), columns 381..382 (10.25, 10.75), 1901..1902, all four cells land.
float ordinaryValue(int year, int month, int row, int column) {
  // Worked values: row 91 column 381 gives base 0, column 382 gives 10, row 92 gives 20 and 30.
  // With month/10 and 2 added per year, 1902 March at row 92 column 382 is 30 + 0.3 + 2 = 32.3,
  // negated to −32.30 in the expected series.
  const float base = 10.0f * static_cast<float>(2 * (row - 91) + (column - 381));
  const float value = base + static_cast<float>(month) / 10.0f + 2.0f * static_cast<float>(year - 1901);
  return row == 91 ? value : -value;
}
// The answers follow the dialog: an empty first line, then the upper and lower latitude, the
// eastern and western longitude, T, the first and last year, and a final T.
const std::string kOrdinaryAnswers = "\n45.0\n44.0\n11.0\n10.0\nT\n1901\n1902\nT\n";

TEST(Extraction, OrdinaryBoxInFreshAndLongerEarlierFiles) {
  const std::string data = rowsData(2, {91, 92}, ordinaryValue);
  // Blocks are ordered north row first, and west to east within each row.
  const std::string expectedSeries = header("    10.250   44.750") +
                                     " 1901  0.10  0.20  0.30  0.40  0.50  0.60  0.70  0.80  0.90  1.00  1.10  1.20\n"
                                     " 1902  2.10  2.20  2.30  2.40  2.50  2.60  2.70  2.80  2.90  3.00  3.10  3.20\n" +
                                     header("    10.750   44.750") +
                                     " 1901 10.10 10.20 10.30 10.40 10.50 10.60 10.70 10.80 10.90 11.00 11.10 11.20\n"
                                     " 1902 12.10 12.20 12.30 12.40 12.50 12.60 12.70 12.80 12.90 13.00 13.10 13.20\n" +
                                     header("    10.250   44.250") +
                                     " 1901-20.10-20.20-20.30-20.40-20.50-20.60-20.70-20.80-20.90-21.00-21.10-21.20\n"
                                     " 1902-22.10-22.20-22.30-22.40-22.50-22.60-22.70-22.80-22.90-23.00-23.10-23.20\n" +
                                     header("    10.750   44.250") +
                                     " 1901-30.10-30.20-30.30-30.40-30.50-30.60-30.70-30.80-30.90-31.00-31.10-31.20\n"
                                     " 1902-32.10-32.20-32.30-32.40-32.50-32.60-32.70-32.80-32.90-33.00-33.10-33.20\n";
  const std::string expectedList = listLine("    10.250   44.750") + listLine("    10.750   44.750") +
                                   listLine("    10.250   44.250") + listLine("    10.750   44.250");
  const std::string expectedConsole =
      consoleLine("       1    10.250    44.750") + consoleLine("       2    10.750    44.750") +
      consoleLine("       3    10.250    44.250") + consoleLine("       4    10.750    44.250") + summary(4, 4);

  // An earlier run left longer files behind: afterwards they hold exactly this run's output.
  const std::string longer(20000, 'x');
  // The run is done twice, in a fresh folder and over 20000-character earlier files; both times
  // the files must hold exactly this run's output, with nothing of the earlier files left.
  for (const std::optional<std::string>& earlier : {std::optional<std::string>(), std::optional<std::string>(longer)}) {
    const Extraction e = extract(data, kOrdinaryAnswers, earlier, earlier);
    expectCleanEnd(e);
    EXPECT_EQ(expectedSeries, e.timeSeries) << (earlier ? "earlier files" : "fresh folder");
    EXPECT_EQ(expectedList, e.cellList) << (earlier ? "earlier files" : "fresh folder");
    EXPECT_EQ(expectedConsole, e.afterDialogs) << (earlier ? "earlier files" : "fresh folder");
  }
}

TEST(Extraction, DateLineBoxListsEastOfTheMeridianFirst) {
  // lonMin 170.0 to lonMax -170.0 on rows 50..51 (65.25, 64.75): columns 1..20, then 701..720. Every
  // third column of row 51 is sea.
  const auto sea = [](int row, int column) { return row == 51 && column % 3 == 0; };
  const auto value = [&](int, int month, int row, int column) {
    if (sea(row, column)) return -99.99f;
    return static_cast<float>(column % 100) / 10.0f - static_cast<float>(month) + (row == 51 ? 0.5f : 0.0f);
  };
  const Extraction e = extract(rowsData(1, {50, 51}, value), "\n65.5\n64.5\n-170.0\n170.0\nT\n1901\n1901\nT\n");
  expectCleanEnd(e);

  std::string series, list, console;
  int saved = 0;
  for (int row : {50, 51}) {
    std::vector<int> columns;
    for (int c = 1; c <= 20; ++c) columns.push_back(c);
    for (int c = 701; c <= 720; ++c) columns.push_back(c);
    for (int column : columns) {
      if (sea(row, column)) continue;
      // Column 1 gives −179.75 and column 701 gives 170.25; row 50 gives 89.75 − 24.5 = 65.25.
      const double lon = -179.75 + 0.5 * (column - 1), lat = 89.75 - 0.5 * (row - 1);
      char lonLat[32], numbered[48], year[96];
      std::snprintf(lonLat, sizeof lonLat, " %9.3f%9.3f", lon, lat);
      std::snprintf(numbered, sizeof numbered, "  %6d%10.3f%10.3f", ++saved, lon, lat);
      int at = std::snprintf(year, sizeof year, " 1901");
      for (int m = 1; m <= 12; ++m)
        at += std::snprintf(year + at, sizeof year - at, "%6.2f", value(1901, m, row, column));
      series += header(lonLat) + year + "\n";
      // Columns 1..20 use the ordinary list line, and columns 701..720 use the segment-2 form.
      list += column <= 20 ? listLine(lonLat) : listLineSegment2(lonLat);
      console += consoleLine(numbered);
    }
  }
  EXPECT_EQ(series, e.timeSeries);
  EXPECT_EQ(list, e.cellList);
  // 2 rows × 40 columns = 80 cells are defined; row 51 has 6 sea columns in 1..20 and 7 in
  // 701..720, so 80 − 13 = 67 are saved.
  EXPECT_EQ(console + summary(80, 67), e.afterDialogs);
  // The first cell of the box, and the segment-2 cell at 175.25 (the 31st of row 50).
  EXPECT_EQ(0u, e.timeSeries.rfind("  -179.750   65.250    scPDSI.dat.  2016", 0));
  // The 31st cell of row 50 is column 711, at −179.75 + 0.5 × 710 = 175.25.
  EXPECT_NE(std::string::npos, e.cellList.find("\n" + pad("   175.250   65.250    scPDSI.dat.  2016", 63) + "\n"));
}

TEST(Extraction, OneYearSpanGivesBlocksOfTwoLines) {
  // One cell, row 180 (0.25), column 361 (0.25); the span is the second year of the file, whose
  // January decides: the sea marker in 1901 does not matter.
  const auto value = [](int year, int month, int, int) {
    // In 1902 the value is 1.5 × month − 9, so January is −7.50 and December is 9.00.
    return year == 1901 ? -99.99f : 1.5f * static_cast<float>(month) - 9.0f;
  };
  const Extraction e = extract(rowsData(2, {180}, value), "\n0.5\n0.0\n0.5\n0.0\nT\n1902\n1902\nT\n");
  expectCleanEnd(e);
  EXPECT_EQ(
      header("     0.250    0.250") + " 1902 -7.50 -6.00 -4.50 -3.00 -1.50  0.00  1.50  3.00  4.50  6.00  7.50  9.00\n",
      e.timeSeries);
  EXPECT_EQ(listLine("     0.250    0.250"), e.cellList);
  EXPECT_EQ(consoleLine("       1     0.250     0.250") + summary(1, 1), e.afterDialogs);
}

TEST(Extraction, CellWithLaterMissingValuesIsWrittenWithThem) {
  // Row 180, columns 361..362: the first is sea in January only and is skipped, the second is land
  // with the marker from June on.
  const auto value = [](int, int month, int, int column) {
    // Column 361 holds the sea marker in January, so it is not saved; column 362 is land in
    // January and is saved with markers from June on.
    if (column == 361) return month == 1 ? -99.99f : 4.0f;
    return month == 1 ? 1.25f : month < 6 ? 2.5f : -99.99f;
  };
  // A longitude span of 0.0..1.0 covers columns 361 and 362, so 2 cells are defined and 1 is
  // saved.
  const Extraction e = extract(rowsData(1, {180}, value), "\n0.5\n0.0\n1.0\n0.0\nT\n1901\n1901\nT\n");
  expectCleanEnd(e);
  EXPECT_EQ(
      header("     0.750    0.250") + " 1901  1.25  2.50  2.50  2.50  2.50-99.99-99.99-99.99-99.99-99.99-99.99-99.99\n",
      e.timeSeries);
  EXPECT_EQ(listLine("     0.750    0.250"), e.cellList);
  EXPECT_EQ(consoleLine("       1     0.750     0.250") + summary(2, 1), e.afterDialogs);
}

TEST(Extraction, BoxWithoutLandLeavesTheFilesAsTheyWere) {
  // Rows 91..92, columns 381..383, all sea; an earlier time-series file stays, a new cell list file
  // stays empty.
  const Extraction e = extract(rowsData(1, {91, 92}, [](int, int, int, int) { return -99.99f; }),
                               "\n45.0\n44.0\n11.5\n10.0\nT\n1901\n1901\nT\n", std::string("earlier series\n1901\n"));
  expectCleanEnd(e);
  EXPECT_EQ("earlier series\n1901\n", e.timeSeries);
  EXPECT_EQ("", e.cellList);
  // With no cell saved, the console shows only the summary, with no cell lines.
  EXPECT_EQ(summary(6, 0), e.afterDialogs);
}

}  // namespace
