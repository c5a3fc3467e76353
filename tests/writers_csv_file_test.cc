// NAME.csv: the time-series file's cells, years, months and digits as one row per value.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "grid/data_file_layout.h"
#include "grid/grid_centres.h"
#include "support/exact_decimal.h"
#include "support/file_contents.h"
#include "support/temp_path.h"
#include "writers/csv_file.h"

namespace {

std::string trimmed(const std::string& field) { return field.substr(field.find_first_not_of(' ')); }

// The text file's grid, whose centres the cells below name.
const GridCentres& centres() {
  static const GridCentres made = regularCentres(kDataFileGrid);
  return made;
}

// A cell of the text file's grid by its centre.
RegionCell gridCell(double lon, double lat) {
  RegionCell cell;
  cell.row = static_cast<int32_t>(std::lround((89.75 - lat) * 2)) + 1;
  cell.column = static_cast<int32_t>(std::lround((lon + 179.75) * 2)) + 1;
  return cell;
}

RegionCell landCell(double lon, double lat, CellSeries series) {
  RegionCell cell = gridCell(lon, lat);
  cell.land = true;
  cell.series = series;
  return cell;
}

TEST(CsvFile, TinyRegionGivesTheExpectedBytes) {
  // Two cells' hundredths side by side as the reader's block holds them (stride 2): the first cell
  // has a missing February and negative values; its neighbour is not in the region.
  const std::vector<int16_t> hundredths = {266, 0, -9999, 0, 149,   0, -123, 0, 0,  0, 70,  0, 117,  0, 112, 0,
                                           -19, 0, 44,    0, -1240, 0, -49,  0, 6,  0, -47, 0, -122, 0, -48, 0,
                                           -56, 0, 42,    0, 40,    0, -35,  0, 11, 0, 55,  0, 136,  0, 186, 0};
  // A cell whose values are not all hundredths goes through the general edit.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> values = {2.675f, -0.004f, 1.005f, -99.99f, 1000.0f, 999.995f, nan,   -12.4f,
                                     0.125f, -0.125f, 7.0f,   -100.0f, 1.0f,    2.0f,     3.0f,  4.0f,
                                     5.0f,   6.0f,    7.0f,   8.0f,    9.0f,    10.0f,    11.0f, 12.0f};
  RegionData region;
  region.centres = &centres();
  region.name = "tiny";
  region.yrmin = 2015;
  region.yearCount = 2;
  region.rowCount = 1;
  region.colCount1 = 3;
  region.cells.push_back(landCell(-6.25f, 44.75f, {hundredths.data(), nullptr, 2}));
  RegionCell sea = gridCell(-5.75, 44.75);
  region.cells.push_back(sea);
  region.cells.push_back(landCell(-179.75f, -89.75f, {nullptr, values.data(), 1}));

  const std::string path = tempPath("tiny.csv");
  std::string error;
  UnshownValues unshown;
  ASSERT_TRUE(writeRegionCsv(region, path, error, &unshown)) << error;
  // What the .TSF shows as ****** (1000.0, -100.0, NaN) is counted, in the one cell that has it.
  EXPECT_EQ(unshown.count, 3);
  EXPECT_EQ(unshown.cells, std::vector<const RegionCell*>{&region.cells[2]});
  const std::string expected =
      "lon,lat,year,month,value\n"
      "-6.250,44.750,2015,1,2.66\n-6.250,44.750,2015,2,\n-6.250,44.750,2015,3,1.49\n"
      "-6.250,44.750,2015,4,-1.23\n-6.250,44.750,2015,5,0.00\n-6.250,44.750,2015,6,0.70\n"
      "-6.250,44.750,2015,7,1.17\n-6.250,44.750,2015,8,1.12\n-6.250,44.750,2015,9,-0.19\n"
      "-6.250,44.750,2015,10,0.44\n-6.250,44.750,2015,11,-12.40\n-6.250,44.750,2015,12,-0.49\n"
      "-6.250,44.750,2016,1,0.06\n-6.250,44.750,2016,2,-0.47\n-6.250,44.750,2016,3,-1.22\n"
      "-6.250,44.750,2016,4,-0.48\n-6.250,44.750,2016,5,-0.56\n-6.250,44.750,2016,6,0.42\n"
      "-6.250,44.750,2016,7,0.40\n-6.250,44.750,2016,8,-0.35\n-6.250,44.750,2016,9,0.11\n"
      "-6.250,44.750,2016,10,0.55\n-6.250,44.750,2016,11,1.36\n-6.250,44.750,2016,12,1.86\n"
      "-179.750,-89.750,2015,1,2.67\n-179.750,-89.750,2015,2,0.00\n-179.750,-89.750,2015,3,1.00\n"
      "-179.750,-89.750,2015,4,\n-179.750,-89.750,2015,5,1000.00\n-179.750,-89.750,2015,6,999.99\n"
      "-179.750,-89.750,2015,7,\n-179.750,-89.750,2015,8,-12.40\n-179.750,-89.750,2015,9,0.13\n"
      "-179.750,-89.750,2015,10,-0.13\n-179.750,-89.750,2015,11,7.00\n-179.750,-89.750,2015,12,-100.00\n"
      "-179.750,-89.750,2016,1,1.00\n-179.750,-89.750,2016,2,2.00\n-179.750,-89.750,2016,3,3.00\n"
      "-179.750,-89.750,2016,4,4.00\n-179.750,-89.750,2016,5,5.00\n-179.750,-89.750,2016,6,6.00\n"
      "-179.750,-89.750,2016,7,7.00\n-179.750,-89.750,2016,8,8.00\n-179.750,-89.750,2016,9,9.00\n"
      "-179.750,-89.750,2016,10,10.00\n-179.750,-89.750,2016,11,11.00\n-179.750,-89.750,2016,12,12.00\n";
  EXPECT_EQ(expected, readFile(path));

  // The file is new: an existing one is not overwritten, and the reason is given.
  EXPECT_FALSE(writeRegionCsv(region, path, error));
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_NE(error.find("exists"), std::string::npos) << error;
  std::remove(path.c_str());
}

// Each row taken apart and checked against the slow exact reference of the time-series file's edits:
// the same digits, a value too wide for them in full, NaN and INF as nothing.
void expectRowsMatch(const RegionData& region, const std::string& text, int64_t& unshown) {
  std::istringstream lines(text);
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  ASSERT_EQ("lon,lat,year,month,value", line);
  int64_t rows = 0;
  for (const RegionCell& cell : region.cells) {
    if (!cell.land) continue;
    const std::string lonLat = trimmed(referenceFixed(static_cast<float>(cellLongitude(region, cell)), 9, 3)) + "," +
                               trimmed(referenceFixed(static_cast<float>(cellLatitude(region, cell)), 9, 3)) + ",";
    for (int32_t k = 0; k < region.yearCount * 12; ++k) {
      ASSERT_TRUE(std::getline(lines, line)) << "row " << rows << " missing";
      const float value = static_cast<float>(seriesValue(cell.series, k));
      std::string valueText = value == -99.99f || !std::isfinite(value) ? "" : trimmed(referenceFixed(value, 6, 2));
      if (valueText[0] == '*') valueText = trimmed(referenceFixed(value, 24, 2));
      unshown += value != -99.99f && (!std::isfinite(value) || valueText.size() > 6) ? 1 : 0;
      const std::string expected =
          lonLat + std::to_string(region.yrmin + k / 12) + "," + std::to_string(k % 12 + 1) + "," + valueText;
      ASSERT_EQ(expected, line) << "row " << rows;
      ++rows;
    }
  }
  EXPECT_FALSE(std::getline(lines, line)) << "rows beyond the region's: " << line;
}

TEST(CsvFile, EveryHundredthsAndManyValuesAsTheExactEditPrintsThem) {
  // Every 16-bit pattern once, in a cell of 5462 years, beside a float cell of scattered values and
  // cells at the grid's corners.
  std::vector<int16_t> all;
  for (uint32_t bits = 0; bits < 65536; ++bits) all.push_back(static_cast<int16_t>(static_cast<uint16_t>(bits)));
  while (all.size() % 12 != 0) all.push_back(-9999);
  const int32_t yearCount = static_cast<int32_t>(all.size() / 12);
  std::vector<float> scattered;
  uint32_t state = 12345;
  for (size_t i = 0; i < all.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    const float value = static_cast<float>(static_cast<int32_t>(state >> 8) % 2000000 - 1000000) / 997.0f;
    scattered.push_back(i % 97 == 0 ? -99.99f : value);
  }
  RegionData region;
  region.centres = &centres();
  region.yrmin = 1901;
  region.yearCount = yearCount;
  region.cells.push_back(landCell(179.75f, 89.75f, {all.data(), nullptr, 1}));
  region.cells.push_back(landCell(0.25f, -0.25f, {nullptr, scattered.data(), 1}));
  region.cells.push_back(landCell(-0.25f, 0.25f, {all.data(), nullptr, 1}));
  // Scattered values beyond 999.99 and every hundredths value below -99.99 are too wide for the .TSF.
  scattered[5] = std::numeric_limits<float>::infinity();
  scattered[6] = -std::numeric_limits<float>::infinity();
  scattered[7] = std::numeric_limits<float>::quiet_NaN();
  scattered[8] = 1e9f;
  const std::string path = tempPath("all.csv");
  std::string error;
  UnshownValues unshown;
  ASSERT_TRUE(writeRegionCsv(region, path, error, &unshown)) << error;
  int64_t expectedUnshown = 0;
  expectRowsMatch(region, readFile(path), expectedUnshown);
  EXPECT_EQ(unshown.count, expectedUnshown);
  EXPECT_EQ(unshown.cells.size(), 3u);
  std::remove(path.c_str());
}

TEST(CsvFile, RegionWithoutLandHasTheHeaderOnly) {
  RegionData region;
  region.centres = &centres();
  region.yrmin = 1901;
  region.yearCount = 116;
  region.cells.resize(4);  // all sea
  const std::string path = tempPath("sea.csv");
  std::string error;
  ASSERT_TRUE(writeRegionCsv(region, path, error)) << error;
  EXPECT_EQ("lon,lat,year,month,value\n", readFile(path));
  std::remove(path.c_str());
}

}  // namespace
