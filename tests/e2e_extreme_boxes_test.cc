// Boxes at and beyond the edges of what the dialogs let through, typed by hand: the whole globe,
// not-a-number and infinite bounds, edges that match no grid line, boxes without rows or columns,
// date-line boxes whose segments are empty or touch. Whatever the box, a run must end in one of the
// program's own endings with status 0, and what it writes must hold together: as many console cell
// lines as cell list lines and time-series blocks and as the summary's count, every cell a grid cell.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/data_fixture.h"
#include "support/dialog_extraction.h"
#include "support/file_contents.h"
#include "support/program_run.h"

namespace {

// Land at columns 1, 2, 360, 361, 719 and 720 of every row; the sea everywhere else. One year.
const std::string& dataFile() {
  static const std::string text = [] {
    const std::string row = fieldsRecord(720, [](int c) {
      const bool land = c <= 2 || c == 360 || c == 361 || c >= 719;
      return land ? 0.01f * static_cast<float>(c) : -99.99f;
    });
    return makeDataText(1, [&](int, int, int) { return row; });
  }();
  return text;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool isCentre(double value, double limit) {
  const double steps = (value + limit) / 0.5;
  return value >= -limit && value <= limit && steps == static_cast<int>(steps);
}

TEST(ExtremeBoxes, EveryBoxEndsInAnEndingOfTheProgramsOwn) {
  // latMax, latMin, lonMax, lonMin as typed.
  const std::vector<std::vector<std::string>>
      boxes =
          {
              {"90.0", "-90.0", "180.0", "-180.0"},  // the whole globe
              {"N.", "30.0", "20.0", "-10.0"},       // a bound that is not a number, in each place
              {"45.0", "N.", "20.0", "-10.0"},
              {"45.0", "30.0", "N.", "-10.0"},
              {"45.0", "30.0", "20.0", "-N."},
              {"45.0", "30.0", "I.", "-10.0"},  // the maximum longitude has no range test
              {"45.0", "30.0", "-I.", "-10.0"},
              {"90.0", "-90.0", "I.", "179.9"},      // an infinite eastern edge, the western beyond every centre
              {"-89.75", "-90.0", "20.0", "-10.0"},  // a first row that no grid line matches
              {"-90.0", "-90.0", "180.0", "-180.0"},
              {"45.0", "30.0", "200.0", "180.0"},     // a first column that no grid line matches
              {"45.0", "30.0", "-179.0", "180.0"},    // across the date line, segment 2 from nowhere
              {"45.0", "30.0", "-180.0", "179.8"},    // across the date line, both segments empty
              {"45.0", "30.0", "-500.0", "-180.0"},   // across the date line, segment 1 empty
              {"45.0", "30.0", "45.0", "45.0"},       // no column
              {"45.0", "45.0", "20.0", "-10.0"},      // no row
              {"0.5", "0.0", "10.0", "10.2"},         // across the date line, the segments touching
              {"90.0", "-90.0", "179.75", "179.75"},  // the last column alone
              {"90.0", "89.9", "-179.5", "-180.0"},   // the first cell alone
          };
  // One folder for all runs; each run starts without output files.
  const std::string folder = makeProgramFolder();
  const std::string data = folder + "/" + std::string(kDataFileName);
  writeFile(data, dataFile());
  for (const std::vector<std::string>& box : boxes) {
    const std::string answers = dialogAnswers(box, "1901", "1901");
    SCOPED_TRACE("box " + box[0] + " " + box[1] + " " + box[2] + " " + box[3]);
    std::remove((folder + "/" + std::string(kTimeSeriesFileName)).c_str());
    std::remove((folder + "/" + std::string(kCellListFileName)).c_str());
    const ProgramRun run = runProgram(folder, answers);
    EXPECT_FALSE(run.hung);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    const size_t summary = run.out.find("\n\n PROGRAM TERMINATING NORMALLY\n");
    if (summary == std::string::npos) {
      EXPECT_NE(run.out.find("\n Error Reading Grid Values: R"), std::string::npos) << run.out;
      EXPECT_EQ(readFile(folder + "/" + std::string(kTimeSeriesFileName)), "");
      EXPECT_EQ(readFile(folder + "/" + std::string(kCellListFileName)), "");
      continue;
    }
    int defined = -1, saved = -1;
    ASSERT_EQ(std::sscanf(run.out.c_str() + summary, "\n\n PROGRAM TERMINATING NORMALLY\n %d Grids Defined\n %d Grids",
                          &defined, &saved),
              2);
    EXPECT_GE(defined, saved);
    EXPECT_LE(defined, 259200);
    // The console cell lines come between the span's confirmation and the summary.
    const std::string confirmation = " Is this ok? [T]rue or [F]alse ==> ";
    const size_t cellsStart = run.out.rfind(confirmation, summary) + confirmation.size();
    const std::vector<std::string> consoleLines = linesOf(run.out.substr(cellsStart, summary - cellsStart));
    const std::vector<std::string> cellList = linesOf(readFile(folder + "/" + std::string(kCellListFileName)));
    const std::vector<std::string> series = linesOf(readFile(folder + "/" + std::string(kTimeSeriesFileName)));
    ASSERT_EQ(static_cast<int>(consoleLines.size()), saved);
    ASSERT_EQ(static_cast<int>(cellList.size()), saved);
    ASSERT_EQ(static_cast<int>(series.size()), 2 * saved);
    for (int k = 0; k < saved; ++k) {
      int number = 0;
      double lon = 0, lat = 0, listLon = 0, listLat = 0, seriesLon = 0, seriesLat = 0;
      ASSERT_EQ(std::sscanf(consoleLines[static_cast<size_t>(k)].c_str(), "%d %lf %lf", &number, &lon, &lat), 3);
      ASSERT_EQ(std::sscanf(cellList[static_cast<size_t>(k)].c_str(), "%lf %lf", &listLon, &listLat), 2);
      ASSERT_EQ(std::sscanf(series[2 * static_cast<size_t>(k)].c_str(), "%lf %lf", &seriesLon, &seriesLat), 2);
      EXPECT_EQ(number, k + 1);
      EXPECT_TRUE(isCentre(lon, 179.75) && isCentre(lat, 89.75)) << consoleLines[static_cast<size_t>(k)];
      EXPECT_EQ(lon, listLon);
      EXPECT_EQ(lat, listLat);
      EXPECT_EQ(lon, seriesLon);
      EXPECT_EQ(lat, seriesLat);
    }
  }
  std::remove(data.c_str());
}

}  // namespace
