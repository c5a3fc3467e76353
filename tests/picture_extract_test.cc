// NAME.mean.csv as `gridsifter extract` writes it, recomputed from its own time-series file: the
// cosine-weighted mean of the land cells with a value that month, and how many there were.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "support/command_run.h"
#include "support/extract_files.h"
#include "support/file_contents.h"
#include "support/program_run.h"

namespace {

struct MonthSums {
  double weighted = 0, weights = 0;
  int cells = 0;
};

// Per month of the span, from the blocks of a time-series file (-99.99 marks a missing month).
std::vector<MonthSums> sumsOfTimeSeries(const std::string& text, int firstYear, int years) {
  std::vector<MonthSums> sums(static_cast<size_t>(years) * 12);
  forEachTimeSeriesValue(text, [&](double, double lat, int year, int month, const std::string& field) {
    if (field == "-99.99") return;
    MonthSums& s = sums[static_cast<size_t>(year - firstYear) * 12 + static_cast<size_t>(month - 1)];
    const double weight = std::cos(lat * std::numbers::pi / 180.0);
    s.weighted += weight * std::atof(field.c_str());
    s.weights += weight;
    ++s.cells;
  });
  return sums;
}

TEST(PictureExtract, MeanFileIsTheTimeSeriesFilesWeightedMean) {
  const std::string folder = makeProgramFolder();
  const std::string data = folder + "/sample.dat";
  ASSERT_TRUE(makeSampleFile(data, 2));
  // A missing month in one land cell: that month has one cell fewer.
  markMonthMissing(data, 0, 4, 95, 350);
  const CommandRun run = runCommand(GRIDSIFTER_PROGRAM,
                                    {"extract", "--data", data, "--out", folder, "--format", "tsf,mean", "--years",
                                     "1901-1902", "--box", "europe=60,35,30,-10", "--box", "pacific=20,-20,-170,170"},
                                    folder);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  for (const std::string name : {"europe", "pacific"}) {
    SCOPED_TRACE(name);
    const std::vector<MonthSums> sums = sumsOfTimeSeries(readFile(folder + "/" + name + ".TSF"), 1901, 2);
    const std::string mean = readFile(folder + "/" + name + ".mean.csv");
    ASSERT_EQ(mean.substr(0, mean.find('\n')), "year,month,mean,cells");
    size_t start = mean.find('\n') + 1;
    for (size_t k = 0; k < sums.size(); ++k) {
      const size_t end = mean.find('\n', start);
      ASSERT_NE(end, std::string::npos);
      const std::string line = mean.substr(start, end - start);
      start = end + 1;
      int year = 0, month = 0, cells = -1;
      double value = 0;
      ASSERT_EQ(std::sscanf(line.c_str(), "%d,%d,%lf,%d", &year, &month, &value, &cells), 4) << line;
      EXPECT_EQ(year, 1901 + static_cast<int>(k / 12));
      EXPECT_EQ(month, static_cast<int>(k % 12) + 1);
      EXPECT_EQ(cells, sums[k].cells);
      EXPECT_NEAR(value, sums[k].weighted / sums[k].weights, 0.00005 + 1e-9) << line;
    }
    EXPECT_EQ(start, mean.size());
  }
}

}  // namespace
