// The cell list line, the console cell line and the closing summary.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dialog/run_files.h"
#include "driver/phases.h"
#include "output/cell_list.h"
#include "support/console_harness.h"
#include "support/file_contents.h"
#include "support/padded_text.h"
#include "support/temp_path.h"
#include "text/format.h"

namespace {

// Gives a run record and captured console from the harness, plus two empty temporary files opened
// as the time-series and cell-list outputs. The name prefix keeps two runs in one test on separate
// paths.
struct ListRun {
  ConsoleHarness harness;
  RunState& s = *harness.state;
  std::string tsf;
  std::string xy;
  explicit ListRun(const std::string& name = "") : tsf(tempPath(name + "tsf")), xy(tempPath(name + "xy")) {
    assign(s.dataSetTag, "scPDSI.dat.");
    assign(s.lastYearTag, "2016");
    assign(s.timeSeriesFileName, "scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new.TSF");
    writeFile(tsf, "");
    writeFile(xy, "");
    openOutputFile(s.files.timeSeries, tsf);
    openOutputFile(s.files.cellList, xy);
  }
  ~ListRun() {
    // Files a test left open (its closing ran in a death test's child) are closed here, so their
    // buffers are not left behind.
    closeOutputFile(s.files.timeSeries);
    closeOutputFile(s.files.cellList);
    std::remove(tsf.c_str());
    std::remove(xy.c_str());
  }
};

// Each case sets the counter beforehand, so the console number is savedBefore + 1. A segment-2
// list line is 63 characters instead of 66, because its year tag sits three columns closer.
TEST(CellList, SavedCellLines) {
  struct Case {
    float longitude, latitude;
    bool inSegment2;
    int savedBefore;
    const char* listLine;
    size_t listLength;
    const char* consoleLine;
  };
  const Case cases[] = {
      {10.25f, 45.75f, false, 0, "    10.250   45.750    scPDSI.dat.     2016", 66,
       "       1    10.250    45.750   scPDSI.dat.     2016"},
      {175.25f, 65.25f, true, 41, "   175.250   65.250    scPDSI.dat.  2016", 63,
       "      42   175.250    65.250   scPDSI.dat.     2016"},
      {-179.75f, -55.25f, false, 122, "  -179.750  -55.250    scPDSI.dat.     2016", 66,
       "     123  -179.750   -55.250   scPDSI.dat.     2016"},
  };
  for (const Case& c : cases) {
    ListRun run;
    run.s.cellsSaved = c.savedBefore;
    recordSavedCell(run.s, c.longitude, c.latitude, c.inSegment2);
    // Closing the cell list flushes it, so readFile sees the line.
    closeOutputFile(run.s.files.cellList);
    EXPECT_EQ(c.savedBefore + 1, run.s.cellsSaved);
    EXPECT_EQ(pad(c.listLine, c.listLength) + "\n", readFile(run.xy));
    EXPECT_EQ(pad(c.consoleLine, 74) + "\n", run.harness.output());
  }
}

TEST(CellList, ConsoleLineIsOneWritePerCell) {
  // Each line reaches standard output on its own, before the next cell is listed.
  ListRun run;
  recordSavedCell(run.s, 0.25f, 0.25f, false);
  // Each console line is 74 padded characters plus its line end, which makes 75 bytes a cell.
  EXPECT_EQ(75u, run.harness.output().size());
  recordSavedCell(run.s, 0.75f, 0.25f, false);
  EXPECT_EQ(150u, run.harness.output().size());
}

TEST(CellList, SameBytesAsTheFormatTexts) {
  // Every grid centre, and values the grid never has: too wide, rounding at the last decimal, NaN.
  std::vector<float> values;
  for (int c = 1; c <= kGridColumns; ++c) values.push_back(-179.75f + 0.5f * static_cast<float>(c - 1));
  for (const float odd : {-0.0004f, 0.0005f, 99999.999f, -9999.9995f, 123456.7f, std::nanf("")}) values.push_back(odd);
  ListRun direct("direct-"), formatted("formatted-");
  for (size_t k = 0; k < values.size(); ++k) {
    const float longitude = values[k], latitude = values[values.size() - 1 - k];
    // Alternating segments covers both list formats with every value.
    const bool inSegment2 = k % 2 == 1;
    recordSavedCell(direct.s, longitude, latitude, inSegment2);
    RunState& f = formatted.s;
    // Does by hand what recordSavedCell does, through the format texts. The counter is raised
    // before the console line so its number matches the direct run.
    writeFormatted(f.files.cellList, inSegment2 ? kListLineSegment2 : kListLine,
                   {longitude, latitude, f.dataSetTag, f.lastYearTag});
    ++f.cellsSaved;
    writeFormatted(f.files.console, kConsoleCellLine, {f.cellsSaved, longitude, latitude, f.dataSetTag, f.lastYearTag});
  }
  closeOutputFile(direct.s.files.cellList);
  closeOutputFile(formatted.s.files.cellList);
  EXPECT_TRUE(readFile(direct.xy) == readFile(formatted.xy));
  EXPECT_TRUE(direct.harness.output() == formatted.harness.output());
  // One 75-byte console line for each value shows nothing was merged or dropped.
  EXPECT_EQ(direct.harness.output().size(), 75u * values.size());
}

TEST(RunSummaryDeathTest, PrintsTheSummaryClosesBothFilesAndStops) {
  struct Case {
    int defined, saved;
    const char* definedLine;
    const char* savedLine;
  };
  for (const Case& c : {Case{400, 123, "        400 Grids Defined", "        123 Grids Selected and Saved"},
                        Case{1800, 0, "       1800 Grids Defined", "          0 Grids Selected and Saved"}}) {
    ListRun run;
    run.s.cellsDefined = c.defined;
    // Each call adds one list line of 66 characters plus a line end, so the list ends up 67 *
    // saved bytes long.
    for (int k = 0; k < c.saved; ++k) recordSavedCell(run.s, 0.25f, 0.25f, false);
    // This line is only buffered, and it reaches the time-series file once the summary closes the
    // files.
    writeFormatted(run.s.files.timeSeries, "(a)"_fmt, {std::string_view("block")});
    const std::string before = run.harness.output();
    // The summary runs in a child that must exit with code 0 and write nothing to standard error.
    // The checks that follow read the console text and the files as that child left them.
    EXPECT_EXIT(writeRunSummary(run.s), ::testing::ExitedWithCode(0), "^$");
    EXPECT_EQ(before + "\n\n PROGRAM TERMINATING NORMALLY\n" + c.definedLine + "\n" + c.savedLine + "\n" +
                  pad(" Output is in file :> scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new.TSF", 87) + "\n",
              run.harness.output());
    // What the run buffered is in the files once the summary has closed them.
    EXPECT_EQ("block\n", readFile(run.tsf));
    EXPECT_EQ(static_cast<size_t>(67 * c.saved), readFile(run.xy).size());
  }
}

}  // namespace
