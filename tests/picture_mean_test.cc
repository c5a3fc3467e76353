// The region's mean series and each cell's mean, the mean file, and the writers' failures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/region_mean.h"
#include "picture/palmer_classes.h"
#include "picture/picture_files.h"
#include "picture/region_chart.h"
#include "picture_fixture.h"
#include "support/file_contents.h"
#include "support/temp_path.h"
#include "writers/region_mean_files.h"

using namespace picture_test;

namespace {

// Values of every kind a month can hold: both signs, missing months here and there, and month 5 of
// the span missing in every cell.
float mixedValue(int32_t row, int32_t column, int64_t k) {
  // Month 5 is missing in every cell, and so is any month where row + column + k is a multiple of
  // 17; row 1, column 1, month 0 sums to 2, so it holds a value.
  if (k == 5 || (row + column + k) % 17 == 0) return kMissing;
  // With non-negative indices the remainder keeps values between -6.00 and 6.00; row 1, column 1,
  // month 0 gives 131 + 71 = 202, minus 600 is -398, so -3.98.
  return static_cast<float>((row * 131 + column * 71 + k * 29) % 1201 - 600) / 100.0f;
}

// Sea wherever row * 7 + column * 3 is a multiple of 5: row 1, column 1 gives 10, so sea; row 1,
// column 2 gives 13, so land.
bool mixedLand(int32_t row, int32_t column) { return (row * 7 + column * 3) % 5 != 0; }

// Values on and beside every bound of the stats file's classes, and missing months.
float boundValue(int32_t row, int32_t column, int64_t k) {
  static const float kValues[] = {-4.0f, -3.99f, -3.0f, -2.01f, -2.0f, -1.99f, 0.0f,  1.99f,
                                  2.0f,  2.01f,  3.0f,  3.99f,  4.0f,  9.5f,   -9.5f, kMissing};
  // The index steps through all 16 entries, so neighbouring cells and months take different values
  // and the last entry adds missing months; row 1, column 1, month 0 gives 8, so 2.0.
  return kValues[(row * 5 + column * 3 + k) % 16];
}

// Covers of a polygon: whole, partial and, for a few cells, none (they only fill the frame).
void coverPartly(Fixture& f) {
  int i = 0;
  for (RegionCell& c : f.region.cells)
    c.cover = (i++ % 7 == 0) ? 0.0f : (i % 3 == 0 ? 1.0f : 0.125f * static_cast<float>(i % 8));
}

// Per month: the weighted mean, the cells holding a value, their weight and each class's weight;
// per cell, the plain mean of its values.
struct Expected {
  std::vector<double> mean;
  std::vector<int32_t> cells;
  std::vector<double> cellMean;
  std::vector<double> valueWeight;
  std::vector<std::vector<double>> classWeight;  // at or below -4, -3, -2, at or above 2, 3, 4
  // Summed over every land cell with some cover whatever its values, so it is the whole against
  // which the valid area is a share.
  double landWeight = 0;
};

// The figures as their definitions give them, cell by cell and month by month: a cell of the
// region (land, some of it inside) weighs its cover times the cosine of its latitude.
Expected recompute(const RegionData& r) {
  const int64_t months = static_cast<int64_t>(r.yearCount) * 12;
  Expected e;
  e.mean.assign(months, NAN);
  e.cells.assign(months, 0);
  e.cellMean.assign(r.cells.size(), NAN);
  e.valueWeight.assign(months, 0);
  e.classWeight.assign(6, std::vector<double>(months, 0));
  const double bounds[6] = {-4, -3, -2, 2, 3, 4};
  std::vector<double> cellSum(r.cells.size(), 0);
  std::vector<int> cellCount(r.cells.size(), 0);
  for (const RegionCell& c : r.cells) {
    // Sea cells and cells of zero cover weigh nothing here or below; a cell at 60 degrees with
    // cover 0.5 weighs 0.5 * 0.5 = 0.25.
    if (c.land && c.cover > 0) e.landWeight += std::cos(cellLatitude(r, c) * std::numbers::pi / 180.0) * c.cover;
  }
  for (int64_t k = 0; k < months; ++k) {
    double sum = 0;
    double weights = 0;
    for (size_t i = 0; i < r.cells.size(); ++i) {
      const RegionCell& c = r.cells[i];
      if (!c.land || c.cover <= 0) continue;
      const float v = static_cast<float>(seriesValue(c.series, k));
      // NaN is treated like the missing marker, and the value is cast to float first so the
      // comparison with kMissing is exact.
      if (v == kMissing || std::isnan(v)) continue;
      const double w = std::cos(cellLatitude(r, c) * std::numbers::pi / 180.0) * c.cover;
      sum += w * v;
      weights += w;
      for (int b = 0; b < 6; ++b) {
        // The first three classes take values at or below their bound, the last three at or above,
        // so -4.0 counts in all three drought classes and -3.99 in two.
        if (b < 3 ? v <= bounds[b] : v >= bounds[b]) e.classWeight[b][k] += w;
      }
      ++e.cells[k];
      cellSum[i] += v;
      ++cellCount[i];
    }
    e.valueWeight[k] = weights;
    // A month where no cell holds a value keeps its NaN mean rather than dividing zero by zero.
    if (e.cells[k] > 0) e.mean[k] = sum / weights;
  }
  for (size_t i = 0; i < r.cells.size(); ++i)
    if (cellCount[i] > 0) e.cellMean[i] = cellSum[i] / cellCount[i];
  return e;
}

void expectSameMean(const RegionMean& got, const Expected& want) {
  // Asserted rather than expected, so the loop below never indexes past either vector.
  ASSERT_EQ(got.mean.size(), want.mean.size());
  EXPECT_NEAR(got.landWeight, want.landWeight, 1e-9);
  for (size_t k = 0; k < want.mean.size(); ++k) {
    EXPECT_EQ(got.cells[k], want.cells[k]) << "month " << k;
    // NaN never equals NaN, so a missing mean is checked with isnan rather than a tolerance.
    if (std::isnan(want.mean[k]))
      EXPECT_TRUE(std::isnan(got.mean[k])) << "month " << k;
    else
      EXPECT_NEAR(got.mean[k], want.mean[k], 1e-6) << "month " << k;
    EXPECT_NEAR(got.valueWeight[k], want.valueWeight[k], 1e-9) << "month " << k;
    for (int b = 0; b < 6; ++b)
      EXPECT_NEAR(got.classWeight[b][k], want.classWeight[b][k], 1e-9) << "month " << k << " class " << b;
  }
  ASSERT_EQ(got.cellMean.size(), want.cellMean.size());
  for (size_t i = 0; i < want.cellMean.size(); ++i) {
    if (std::isnan(want.cellMean[i]))
      EXPECT_TRUE(std::isnan(got.cellMean[i])) << "cell " << i;
    else
      EXPECT_NEAR(got.cellMean[i], want.cellMean[i], 1e-6) << "cell " << i;
  }
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops each newline, and a final newline adds no empty last line.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

TEST(RegionMean, MatchesItsDefinitionWhateverTheLayout) {
  struct Case {
    const char* what;
    Layout layout;
    double north, south, west, east;
  };
  const Case cases[] = {
      {"reader's block", Layout::kReaderBlock, 62.0, 58.5, 10.0, 13.0},
      {"single-precision block", Layout::kFloatBlock, 62.0, 58.5, 10.0, 13.0},
      {"cells apart", Layout::kSeparateCells, 62.0, 58.5, 10.0, 13.0},
      {"among other regions' cells", Layout::kBlockShared, 62.0, 58.5, 10.0, 13.0},
      {"across the meridian", Layout::kReaderBlock, -10.0, -12.0, 178.5, -178.0},
  };
  // Every layout is run twice: whole covers first, then the mixed covers of coverPartly.
  for (const bool partly : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (partly ? ", partly covered" : ""));
      Fixture f = makeBox("r", c.north, c.south, c.west, c.east, 1950, 3, mixedLand, mixedValue, c.layout);
      if (partly) coverPartly(f);
      const RegionMean got = computeRegionMean(f.region);
      expectSameMean(got, recompute(f.region));
      int64_t land = 0;
      for (const RegionCell& cell : f.region.cells) land += keptCell(cell) ? 1 : 0;
      EXPECT_EQ(got.landCells, land);
      // mixedValue leaves month 5 missing everywhere, so no cell counts in it.
      EXPECT_EQ(got.cells[5], 0);  // the month no cell has
    }
  }
}

TEST(RegionMean, ClassesHoldTheValuesOnTheirBounds) {
  for (const Layout layout :
       {Layout::kReaderBlock, Layout::kFloatBlock, Layout::kSeparateCells, Layout::kBlockShared}) {
    SCOPED_TRACE(static_cast<int>(layout));
    Fixture f = makeBox(
        "b", 50.0, 48.0, 0.0, 2.0, 2000, 2, [](int32_t, int32_t) { return true; }, boundValue, layout);
    coverPartly(f);
    // boundValue puts values exactly on each class bound and one hundredth beside it, so the
    // inclusive comparisons must agree with recompute.
    expectSameMean(computeRegionMean(f.region), recompute(f.region));
  }
}

// The stats file holds the figures in full: read back, each is the figure computed.
TEST(RegionStatsCsv, ListsEveryMonthsFiguresExactly) {
  Fixture f = makeBox("s", 45.0, 43.0, -3.0, 0.5, 1901, 2, mixedLand, boundValue);
  coverPartly(f);
  const RegionMean mean = computeRegionMean(f.region);
  const std::vector<std::string> lines = splitLines(regionStatsCsvText(mean));
  // Two years make 24 monthly rows, plus the header.
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0],
            "year,month,mean,area_le_m4,area_le_m3,area_le_m2,area_ge_2,area_ge_3,area_ge_4,valid_area,cells");
  for (size_t k = 0; k < 24; ++k) {
    SCOPED_TRACE(lines[k + 1]);
    std::vector<std::string> fields;
    std::stringstream row(lines[k + 1]);
    for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
    // getline with a delimiter yields no field after a trailing comma, so the empty last field is
    // added by hand to reach 11.
    if (lines[k + 1].back() == ',') fields.push_back("");
    ASSERT_EQ(fields.size(), 11u);
    EXPECT_EQ(fields[0], std::to_string(1901 + k / 12));
    EXPECT_EQ(fields[1], std::to_string(k % 12 + 1));
    EXPECT_EQ(fields[10], std::to_string(mean.cells[k]));
    ASSERT_GT(mean.cells[k], 0);
    // Exact equality: the printed text must read back as the very same double.
    EXPECT_EQ(std::stod(fields[2]), mean.mean[k]);
    for (int b = 0; b < 6; ++b)
      EXPECT_EQ(std::stod(fields[3 + b]), 100.0 * mean.classWeight[b][k] / mean.valueWeight[k]);
    EXPECT_EQ(std::stod(fields[9]), 100.0 * mean.valueWeight[k] / mean.landWeight);
    // No exponent form: every number is written out in plain digits.
    for (const std::string& field : fields) EXPECT_EQ(field.find_first_of("eE"), std::string::npos) << field;
  }
}

TEST(RegionMean, NotANumberCountsAsMissing) {
  const Fixture f = makeBox(
      "nan", 1.0, 0.0, 0.0, 1.0, 2000, 1, [](int32_t, int32_t) { return true; },
      [](int32_t, int32_t column, int64_t k) { return k == 0 && column % 2 == 0 ? NAN : 1.5f; }, Layout::kFloatBlock);
  const RegionMean got = computeRegionMean(f.region);
  // Month 0 is NaN in the even columns, leaving 2 of the 4 cells; month 1 holds all 4.
  EXPECT_EQ(got.cells[0], 2);
  EXPECT_EQ(got.cells[1], 4);
  EXPECT_DOUBLE_EQ(got.mean[0], 1.5);
}

TEST(RegionMean, RegionWithoutLand) {
  const Fixture sea = makeBox(
      "sea", 1.0, 0.0, 0.0, 1.0, 2000, 2, [](int32_t, int32_t) { return false; }, mixedValue);
  const Fixture point = makePoint("nowhere", 10.2, 20.3, false, 2000, 2, mixedValue);
  for (const Fixture* f : {&sea, &point}) {
    const RegionMean got = computeRegionMean(f->region);
    EXPECT_EQ(got.landCells, 0);
    ASSERT_EQ(got.mean.size(), 24u);
    for (size_t k = 0; k < 24; ++k) EXPECT_TRUE(std::isnan(got.mean[k]) && got.cells[k] == 0);
    const std::vector<std::string> lines = splitLines(regionMeanCsvText(got));
    ASSERT_EQ(lines.size(), 25u);
    // An empty mean field, then a count of 0.
    EXPECT_EQ(lines[1], "2000,1,,0");
    EXPECT_EQ(lines[24], "2001,12,,0");
    // Nothing to take a share of: every figure of the stats file is empty.
    const std::vector<std::string> stats = splitLines(regionStatsCsvText(got));
    ASSERT_EQ(stats.size(), 25u);
    // All nine figure fields are empty and only the cell count, 0, remains.
    EXPECT_EQ(stats[1], "2000,1,,,,,,,,,0");
  }
  // Land whose every value is missing in a month: no figure but the valid area, which is 0.
  const Fixture gap = makeBox(
      "gap", 1.0, 0.0, 0.0, 1.0, 2000, 1, [](int32_t, int32_t) { return true; },
      [](int32_t, int32_t, int64_t k) { return k == 1 ? kMissing : -4.5f; });
  const std::vector<std::string> stats = splitLines(regionStatsCsvText(computeRegionMean(gap.region)));
  // In the all-missing month the shares are empty, but the valid area is 0 of a land weight that
  // exists.
  EXPECT_EQ(stats[2], "2000,2,,,,,,,,0,0");
  // "2000,1," is seven characters, so the search from 7 skips the mean and starts at the comma
  // after it.
  const std::string first = stats[1].substr(stats[1].find(',', 7));
  // Every cell holds -4.5: all weight falls in the three drought classes, none in the wet ones,
  // the valid area is whole and 4 cells count.
  EXPECT_EQ(first, ",100,100,100,0,0,0,100,4");
  EXPECT_NEAR(std::stod(stats[1].substr(7)), -4.5, 1e-12);
}

TEST(RegionMean, RunningMeanIsCentredAndNeedsNineMonths) {
  RegionMean m;
  m.yrmin = 2000;
  m.monthCount = 36;
  for (int k = 0; k < 36; ++k) m.mean.push_back(k);
  for (const int k : {20, 21, 22, 23}) m.mean[k] = NAN;
  const std::vector<double> running = runningMean(m);
  // Months 0..5 and 31..35 lack a whole window.
  for (const int k : {0, 5, 31, 35}) EXPECT_TRUE(std::isnan(running[k])) << k;
  // The window of month k spans k-6 to k+5, so month 6 averages months 0 to 11.
  EXPECT_DOUBLE_EQ(running[6], 5.5);                                                  // months 0..11
  EXPECT_DOUBLE_EQ(running[30], 29.5);                                                // months 24..35
  // The window of month 17 is months 11 to 22; 20 to 22 are NaN, leaving the nine months 11 to 19,
  // just enough.
  EXPECT_DOUBLE_EQ(running[17], (11 + 12 + 13 + 14 + 15 + 16 + 17 + 18 + 19) / 9.0);  // 20..22 missing
  // The window of month 18 is months 12 to 23, which loses 20 to 23, leaving eight, one short of
  // nine.
  EXPECT_TRUE(std::isnan(running[18]));                                               // 12..23 holds only 8 months
}

TEST(PalmerClasses, BoundsBelongToTheClassFartherFromZero) {
  const std::pair<double, const char*> cases[] = {
      {-9.0, "extreme drought"},   {-4.0, "extreme drought"}, {-3.999, "severe drought"},    {-3.0, "severe drought"},
      {-2.99, "moderate drought"}, {-1.0, "mild drought"},    {-0.5, "incipient dry spell"}, {-0.49, "near normal"},
      {0.0, "near normal"},        {0.49, "near normal"},     {0.5, "incipient wet spell"},  {1.0, "slightly wet"},
      {2.5, "moderately wet"},     {3.0, "very wet"},         {4.0, "extremely wet"},        {250.0, "extremely wet"},
  };
  // Each bound of ±4, ±3 and ±0.5 goes to the class farther from zero, while 0 and ±0.49 stay near
  // normal.
  for (const auto& [value, name] : cases) EXPECT_STREQ(palmerClass(palmerClassOf(value)).name, name) << value;
}

// The mean file read back and held against the mean computed from the values the .TSF lists.
TEST(RegionMeanCsv, ListsTheMeanOfEveryMonth) {
  const Fixture f = makeBox("csv", 45.0, 43.0, -3.0, 0.5, 1901, 4, mixedLand, mixedValue);
  const std::string path = tempPath("mean.csv");
  std::filesystem::remove(path);
  std::string error;
  ASSERT_TRUE(writeRegionMeanCsv(computeRegionMean(f.region), path, error)) << error;
  const std::vector<std::string> lines = splitLines(readFile(path));
  std::filesystem::remove(path);
  const Expected want = recompute(f.region);
  // Four years: 48 monthly rows under the header.
  ASSERT_EQ(lines.size(), 1 + want.mean.size());
  EXPECT_EQ(lines[0], "year,month,mean,cells");
  for (size_t k = 0; k < want.mean.size(); ++k) {
    SCOPED_TRACE(lines[k + 1]);
    int year = 0, month = 0, cells = 0, used = 0;
    char mean[32] = "";
    if (std::isnan(want.mean[k])) {
      // A month with no mean has an empty field; %n records how many characters were read and is
      // not counted in the return.
      ASSERT_EQ(std::sscanf(lines[k + 1].c_str(), "%d,%d,,%d%n", &year, &month, &cells, &used), 3);
    } else {
      ASSERT_EQ(std::sscanf(lines[k + 1].c_str(), "%d,%d,%31[^,],%d%n", &year, &month, mean, &cells, &used), 4);
      const std::string text = mean;
      // The dot plus four digits make five characters from the dot to the end.
      ASSERT_EQ(text.size() - text.find('.'), 5u) << "four decimals";
      // A small negative mean that rounds to zero must be written without its minus sign.
      EXPECT_NE(text, "-0.0000");
      // Half the last decimal, plus a little slack for the double arithmetic.
      EXPECT_NEAR(std::stod(text), want.mean[k], 0.00005 + 1e-9);
    }
    // Comparing the consumed count with the line's length rejects any trailing characters.
    EXPECT_EQ(static_cast<size_t>(used), lines[k + 1].size());
    EXPECT_EQ(year, 1901 + static_cast<int>(k / 12));
    EXPECT_EQ(month, static_cast<int>(k % 12) + 1);
    EXPECT_EQ(cells, want.cells[k]);
  }
}

TEST(PictureFiles, FailuresNameTheFileAndKeepWhatIsThere) {
  const Fixture f = makeBox("x", 1.0, 0.0, 0.0, 1.0, 2000, 1, mixedLand, mixedValue);
  const GridLandMask mask = makeMask(mixedLand);
  const std::string missingFolder = tempPath("no-such-folder") + "/x.svg";
  const std::string existing = tempPath("existing.svg");
  writeFile(existing, "kept");
  // One path whose folder does not exist and one naming a file already there; every writer must
  // fail on both.
  for (const std::string& path : {missingFolder, existing}) {
    SCOPED_TRACE(path);
    std::string error;
    EXPECT_FALSE(writeRegionSvg(f.region, mask, path, error));
    // The error starts from the path and a colon, so the failing file is named.
    EXPECT_NE(error.find(path + ": "), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(writeOverviewSvg({f.region}, mask, path, error));
    EXPECT_NE(error.find(path + ": "), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(writeRegionMeanCsv(computeRegionMean(f.region), path, error));
    EXPECT_NE(error.find(path + ": "), std::string::npos) << error;
  }
  // Refusing an existing path leaves its contents as they were.
  EXPECT_EQ(readFile(existing), "kept");
  std::filesystem::remove(existing);
}
