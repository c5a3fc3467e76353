// The netCDF writer read back through the netCDF library: every value, the axes, and its failures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "netcdf/region_axes.h"
#include "netcdf/region_netcdf.h"
#include "netcdf_fixture.h"
#include "support/temp_path.h"

namespace {

// Tests the writer of a region's netCDF file by reading each result back through the netCDF
// library. The day counts and month bounds behind the time axis are checked first against
// Gregorian dates, leap years included. Each synthetic region is then written at several deflate
// levels and every value compared bit for bit with the region's own. Further cases check axis
// order, time centres and the error text for an existing file, a missing folder and an invalid
// deflate level.
TEST(NetcdfAxes, MonthsCountDaysOfTheGregorianCalendar) {
  struct Case {
    int year, month;
    int64_t days;
  };
  const Case cases[] = {
      {1901, 1, 0},    {1901, 2, 31},    {1901, 3, 59},    {1902, 1, 365},   {1904, 3, 1155},  // 1904 leaps
      {1905, 1, 1461}, {2000, 3, 36219}, {2016, 3, 42063}, {2017, 1, 42369},                   // 2000 and 2016 leap
  };
  // Example: 1904-03 is three 365-day years, 1095, plus 31 for January and 29 for the leap
  // February, giving 1155.
  for (const Case& c : cases) EXPECT_EQ(daysSince1901(c.year, c.month), c.days) << c.year << "-" << c.month;

  // The second argument counts months from January of the first, so index 13 from 1903 is February
  // 1904, starting at 1095 + 31 = 1126. Its middle is halfway between start and end.
  const MonthBounds january = monthBounds(1901, 0);
  EXPECT_EQ(january.start, 0.0);
  EXPECT_EQ(january.end, 31.0);
  EXPECT_EQ(january.middle, 15.5);
  const MonthBounds leapFebruary = monthBounds(1903, 13);  // February 1904
  EXPECT_EQ(leapFebruary.start, 1126.0);
  EXPECT_EQ(leapFebruary.end, 1155.0);
  EXPECT_EQ(leapFebruary.middle, 1140.5);
  // Index 116 * 12 - 1 is December 2016, whose end equals the day count of January 2017.
  const MonthBounds lastDecember = monthBounds(1901, 116 * 12 - 1);
  EXPECT_EQ(lastDecember.end, 42369.0);
  EXPECT_EQ(lastDecember.middle, 42353.5);
}

struct RegionCase {
  const char* name;
  Box box;
  int firstYear, years;
  bool asFloats;
};

const RegionCase kRegions[] = {
    {"box", {90, 12, 380, 18}, 1950, 3, false},               // edges not on whole tiles
    {"dateline", {150, 10, 1, 20, 701, 20}, 2015, 2, false},  // 170.25 .. 189.75
    {"point", {120, 1, 400, 1}, 1901, 116, false},
    {"seapoint", {1, 1, 1, 1}, 1990, 1, false},
    {"floats", {200, 9, 100, 9}, 1901, 2, true},  // NaN and values with more decimals
    {"globe", {1, 360, 1, 720}, 2000, 2, false},
};

// Bit for bit, so that NaN and -99.99 count as well.
bool sameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(NetcdfRegion, EveryValueEqualsTheRegionsAtEveryLevel) {
  ASSERT_FALSE(syntheticLand(1, 1)) << "the sea point must lie in the sea";
  ASSERT_TRUE(syntheticLand(120, 400)) << "the point must lie on land";
  const std::string folder = makeTempFolder("nc");
  for (const RegionCase& c : kRegions) {
    const SyntheticRegion s = makeRegion(c.name, c.box, c.firstYear, c.years, c.asFloats);
    const RegionData& region = s.region;
    // Levels 0, 1 and 9 cover no compression and the lowest and highest deflate levels.
    for (const int level : {0, 1, 9}) {
      SCOPED_TRACE(std::string(c.name) + " at level " + std::to_string(level));
      const std::string path = folder + "/" + c.name + std::to_string(level) + ".nc";
      std::string error;
      ASSERT_TRUE(writeRegionNetcdf(region, fixedRunInfo(), level, path, error)) << error;
      const std::vector<float> values = readValues(path, error);
      // A region has two column runs, which the file lays side by side; cellInRow gives the
      // region's cell within a row for file column j.
      const int32_t columns = region.colCount1 + region.colCount2;
      const int64_t months = int64_t{region.yearCount} * 12;
      ASSERT_EQ(values.size(), static_cast<size_t>(months * region.rowCount * columns)) << error;
      int64_t wrong = 0;
      for (int64_t k = 0; k < months; ++k) {
        for (int32_t i = 0; i < region.rowCount; ++i) {
          for (int32_t j = 0; j < columns; ++j) {
            const size_t cell = static_cast<size_t>(i) * columns + cellInRow(region, j);
            const float expected = expectedValue(region, cell, k);
            // The file holds time, then row, then column, with the column varying fastest.
            const float got = values[(k * region.rowCount + i) * columns + j];
            // Every mismatch is counted, but only the first five are reported.
            if (!sameFloat(got, expected) && wrong++ < 5)
              ADD_FAILURE() << "month " << k << " row " << i << " column " << j << ": " << got << " instead of "
                            << expected;
          }
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST(NetcdfRegion, AxesRunNorthToSouthAndEastwardsPastTheMeridian) {
  const std::string folder = makeTempFolder("nc");
  const SyntheticRegion s = makeRegion("dateline", {150, 3, 1, 2, 718, 3}, 1904, 1);
  const std::string path = folder + "/dateline.nc";
  std::string error;
  ASSERT_TRUE(writeRegionNetcdf(s.region, fixedRunInfo(), kDefaultNetcdfDeflate, path, error)) << error;

  // Latitudes run north to south. Longitudes go on past 180 to 180.75 rather than wrapping to
  // negative values.
  EXPECT_EQ(readDoubles(path, "lat"), (std::vector<double>{15.25, 14.75, 14.25}));
  EXPECT_EQ(readDoubles(path, "lon"), (std::vector<double>{178.75, 179.25, 179.75, 180.25, 180.75}));
  const std::vector<double> time = readDoubles(path, "time");
  ASSERT_EQ(time.size(), 12u);
  EXPECT_EQ(time[0], 1095.0 + 15.5);       // 1 January 1904 is day 1095
  // Time values are month middles. February 1904 has 29 days, so its middle lies 14.5 days after
  // January's 31.
  EXPECT_EQ(time[1], 1095.0 + 31 + 14.5);  // a 29-day February
  // December's middle is 15.5 days before the leap year's end at 1095 + 366.
  EXPECT_EQ(time[11], 1095.0 + 366 - 15.5);
}

TEST(NetcdfRegion, FailuresNameTheFileAndLeaveNothingBehind) {
  const std::string folder = makeTempFolder("nc");
  const SyntheticRegion s = makeRegion("box", {90, 2, 380, 2}, 1950, 1);
  std::string error;

  // A file already at the path is not overwritten: the call fails and the file keeps its text.
  const std::string existing = folder + "/existing.nc";
  std::ofstream(existing) << "not ours";
  EXPECT_FALSE(writeRegionNetcdf(s.region, fixedRunInfo(), 1, existing, error));
  EXPECT_EQ(error, "writing " + existing + ": File exists");
  std::ifstream kept(existing);
  std::string content;
  std::getline(kept, content);
  EXPECT_EQ(content, "not ours");

  const std::string noFolder = folder + "/missing/box.nc";
  EXPECT_FALSE(writeRegionNetcdf(s.region, fixedRunInfo(), 1, noFolder, error));
  EXPECT_EQ(error, "writing " + noFolder + ": No such file or directory");

  // A deflate level outside 0..9 fails before any file is made. stat failing shows nothing was
  // left at the path.
  const std::string badLevel = folder + "/level.nc";
  EXPECT_FALSE(writeRegionNetcdf(s.region, fixedRunInfo(), 10, badLevel, error));
  EXPECT_EQ(error, "writing " + badLevel + ": deflate level 10 is not one of 0..9");
  struct stat st {};
  EXPECT_NE(stat(badLevel.c_str(), &st), 0);
}

}  // namespace
