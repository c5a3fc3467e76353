// Region files opened by the tools their users have: ncdump, CDO and xarray.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "netcdf/region_axes.h"
#include "netcdf/region_netcdf.h"
#include "netcdf_fixture.h"
#include "support/shell_tools.h"
#include "support/temp_path.h"

namespace {

// A missing program skips the test instead of failing it, and the message names the package that
// installs it.
#define SKIP_WITHOUT(program, package) \
  if (!haveTool(program)) GTEST_SKIP() << program << " is missing (Debian package " << package << ")"

// Both modules are imported in one run with stderr discarded. Any nonzero exit counts as missing.
bool xarrayMissing() { return runShell(std::string(kPython) + " -c 'import xarray, netCDF4' 2>/dev/null").status != 0; }

// Compressed, so that the tools go through the filters as well.
std::string writeFile(const SyntheticRegion& s, const std::string& folder) {
  // The file is named after the region in the given folder. A failed write marks the test failed
  // but still returns the path.
  const std::string path = folder + "/" + s.region.name + ".nc";
  std::string error;
  EXPECT_TRUE(writeRegionNetcdf(s.region, fixedRunInfo(), 1, path, error)) << error;
  return path;
}

// The header is compared whole, so any change to an attribute, its order or its formatting shows
// here. The history and version attributes are fixed because writeFile passes fixedRunInfo().
TEST(NetcdfTools, NcdumpShowsTheHeader) {
  SKIP_WITHOUT("/usr/bin/ncdump", "netcdf-bin");
  const std::string folder = makeTempFolder("nc");
  // The box's 2 rows and 3 columns over two years give lat 2, lon 3 and time 24.
  const std::string path = writeFile(makeRegion("alps", {90, 2, 380, 3}, 2015, 2), folder);
  const ShellRun dump = runShell("/usr/bin/ncdump -h " + path);
  ASSERT_EQ(dump.status, 0);
  EXPECT_EQ(dump.out, R"header(netcdf alps {
dimensions:
	time = 24 ;
	lat = 2 ;
	lon = 3 ;
	bnds = 2 ;
variables:
	double time(time) ;
		time:standard_name = "time" ;
		time:long_name = "time" ;
		time:units = "days since 1901-01-01 00:00:00" ;
		time:axis = "T" ;
		time:bounds = "time_bnds" ;
		time:calendar = "standard" ;
	double time_bnds(time, bnds) ;
	double lat(lat) ;
		lat:standard_name = "latitude" ;
		lat:long_name = "latitude" ;
		lat:units = "degrees_north" ;
		lat:axis = "Y" ;
		lat:bounds = "lat_bnds" ;
	double lat_bnds(lat, bnds) ;
	double lon(lon) ;
		lon:standard_name = "longitude" ;
		lon:long_name = "longitude" ;
		lon:units = "degrees_east" ;
		lon:axis = "X" ;
		lon:bounds = "lon_bnds" ;
	double lon_bnds(lon, bnds) ;
	float scpdsi(time, lat, lon) ;
		scpdsi:_FillValue = -99.99f ;
		scpdsi:long_name = "self-calibrating Palmer Drought Severity Index" ;
		scpdsi:units = "1" ;

// global attributes:
		:Conventions = "CF-1.8" ;
		:title = "Self-calibrating Palmer Drought Severity Index, region alps, 2015-2016" ;
		:source = "scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new (2165339520 bytes)" ;
		:history = "2026-12-17T05:30:00Z: gridsifter extract --format nc regions.txt" ;
		:gridsifter_version = "1.1.0" ;
		:region_name = "alps" ;
		:region_north = 45.5 ;
		:region_south = 44.5 ;
		:region_west = 9.5 ;
		:region_east = 11. ;
		:first_year = 2015 ;
		:last_year = 2016 ;
}
)header");
  // A point names its own coordinates instead of a box's.
  const std::string point = writeFile(makeRegion("point", {120, 1, 400, 1}, 2015, 1), folder);
  // A one-cell region is written as a point, so its header gives the point's coordinates and
  // distance in place of the box bounds.
  const std::string pointHeader = runShell("/usr/bin/ncdump -h " + point).out;
  EXPECT_NE(pointHeader.find(":region_point_lat = 30.4 ;\n\t\t:region_point_lon = 19.7 ;\n"
                             "\t\t:region_point_distance_km = 17.5 ;\n"),
            std::string::npos)
      << pointHeader;
  EXPECT_EQ(pointHeader.find("region_north"), std::string::npos);
}

struct ToolCase {
  const char* name;
  Box box;
  int firstYear, years;
};
// A plain box, one crossing the 180-degree meridian in two column ranges of 20, and a single cell
// over 116 years.
const ToolCase kToolRegions[] = {
    {"box", {90, 12, 380, 18}, 1950, 3},
    {"dateline", {150, 10, 1, 20, 701, 20}, 2015, 2},
    {"point", {120, 1, 400, 1}, 1901, 116},
};

TEST(NetcdfTools, CdoReadsEveryValue) {
  SKIP_WITHOUT("/usr/bin/cdo", "cdo");
  const std::string folder = makeTempFolder("nc");
  for (const ToolCase& c : kToolRegions) {
    SCOPED_TRACE(c.name);
    const SyntheticRegion s = makeRegion(c.name, c.box, c.firstYear, c.years);
    const RegionData& region = s.region;
    const std::string path = writeFile(s, folder);
    // A region crossing the meridian holds two column segments, and the file has both side by
    // side.
    const int32_t columns = region.colCount1 + region.colCount2;
    const int64_t months = int64_t{region.yearCount} * 12;

    const ShellRun info = runShell("/usr/bin/cdo -s sinfon " + path);
    ASSERT_EQ(info.status, 0) << info.out;
    // CDO writes the grid size as columns x rows.
    EXPECT_NE(info.out.find("points=" + std::to_string(region.rowCount * columns) + " (" + std::to_string(columns) +
                            "x" + std::to_string(region.rowCount) + ")"),
              std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find("time : " + std::to_string(months) + " steps"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Calendar = standard  Bounds = true"), std::string::npos) << info.out;

    // One line per month, row (north to south) and lon (increasing), as the file holds them.
    const ShellRun table = runShell("/usr/bin/cdo -s outputtab,lon,lat,date,value " + path);
    ASSERT_EQ(table.status, 0);
    std::istringstream lines(table.out);
    std::string line;
    // The heading is the first line of the table.
    std::getline(lines, line);  // the heading
    int64_t wrong = 0, count = 0;
    for (int64_t k = 0; k < months; ++k) {
      char date[16];
      std::snprintf(date, sizeof date, "%04d-%02d", region.yrmin + static_cast<int>(k / 12),
                    static_cast<int>(k % 12) + 1);
      for (int32_t i = 0; i < region.rowCount; ++i) {
        for (int32_t j = 0; j < columns; ++j) {
          // If the output ends early, count falls short and the check after the loops fails.
          if (!std::getline(lines, line)) break;
          ++count;
          std::istringstream fields(line);
          double lon, lat;
          std::string day, value;
          fields >> lon >> lat >> day >> value;
          // cellInRow turns the file's column j, in increasing longitude, into that cell's place
          // within the region's own row order.
          const size_t cell = static_cast<size_t>(i) * columns + cellInRow(region, j);
          const float expected = expectedValue(region, cell, k);
          // Coordinates and values must match exactly. Only the first five mismatches are
          // reported, but wrong counts them all.
          if ((lon != axisLon(region, j) || lat != cellLatitude(region, region.cells[cell]) ||
               day.rfind(date, 0) != 0 || std::strtof(value.c_str(), nullptr) != expected) &&
              wrong++ < 5)
            ADD_FAILURE() << "month " << k << " row " << i << " column " << j << ": " << line << " instead of "
                          << axisLon(region, j) << " " << cellLatitude(region, region.cells[cell]) << " " << date << " "
                          << expected;
        }
      }
    }
    EXPECT_EQ(count, months * region.rowCount * columns);
    EXPECT_EQ(wrong, 0);
  }
}

TEST(NetcdfTools, XarrayDecodesMidMonthTimesAndSeries) {
  SKIP_WITHOUT(kPython, "python3");
  if (xarrayMissing()) GTEST_SKIP() << "xarray or netCDF4 is missing (Debian packages python3-xarray python3-netcdf4)";
  const std::string folder = makeTempFolder("nc");
  const SyntheticRegion s = makeRegion("dateline", {150, 10, 1, 20, 701, 20}, 2015, 2);
  const RegionData& region = s.region;
  const std::string path = writeFile(s, folder);

  // Cells of both segments, and sea; by their place in the region's cells.
  const size_t picks[] = {0, 5, 19, 20, 39, 3 * 40 + 25, 9 * 40 + 39};
  std::string script = "import xarray as xr\nds = xr.open_dataset('" + path +
                       "')\n"
                       "print(' '.join(str(t)[:19] for t in ds.time.values))\n";
  for (const size_t p : picks) {
    const RegionCell& cell = region.cells[p];
    // The cells of the region's first segment get 360 added, to match the file's longitudes that
    // keep increasing past 180.
    const double lon = cellLongitude(region, cell) +
                       (region.crossesDateLine && static_cast<int32_t>(p % 40) < region.colCount1 ? 360.0 : 0.0);
    // sel without a method matches coordinates exactly, so the printed numbers must equal the
    // file's.
    script += "print(' '.join(repr(float(v)) for v in ds.scpdsi.sel(lat=" + std::to_string(cellLatitude(region, cell)) +
              ", lon=" + std::to_string(lon) + ").values))\n";
  }
  // The quoted heredoc marker keeps the shell from expanding anything in the script.
  const ShellRun run = runShell(std::string(kPython) + " - <<'EOF'\n" + script + "EOF\n");
  ASSERT_EQ(run.status, 0) << run.out;
  std::istringstream lines(run.out);
  std::string line;
  std::getline(lines, line);
  // Each time is the middle of its month: noon of the 16th in a 31-day month, midnight of the 15th
  // in a 28-day one, and midnight of the 16th in a 30-day month.
  EXPECT_EQ(line.substr(0, 79), "2015-01-16T12:00:00 2015-02-15T00:00:00 2015-03-16T12:00:00 2015-04-16T00:00:00");
  EXPECT_EQ(line.substr(line.size() - 19), "2016-12-16T12:00:00");
  EXPECT_NE(line.find("2016-02-15T12:00:00"), std::string::npos);  // a leap February's middle

  int missing = 0;
  for (const size_t p : picks) {
    SCOPED_TRACE("cell " + std::to_string(p));
    ASSERT_TRUE(std::getline(lines, line));
    std::istringstream values(line);
    for (int64_t k = 0; k < 24; ++k) {
      std::string v;
      values >> v;
      const float expected = expectedValue(region, p, k);
      // xarray turns the fill value -99.99 into NaN, which Python prints as nan.
      if (expected == -99.99f) {
        EXPECT_EQ(v, "nan") << "month " << k;
        ++missing;
      } else {
        // The float64 printed by repr is narrowed to float, so it compares exactly with the value
        // written.
        EXPECT_EQ(static_cast<float>(std::strtod(v.c_str(), nullptr)), expected) << "month " << k;
      }
    }
  }
  EXPECT_GT(missing, 24) << "the picks should hold sea and missing months";
}

TEST(NetcdfTools, CdoCutsTheGlobeAsTheWriterWritesTheBox) {
  SKIP_WITHOUT("/usr/bin/cdo", "cdo");
  const std::string folder = makeTempFolder("nc");
  // The whole grid over two years. Each cut of it must equal the file written for the same box
  // directly.
  const std::string globe = writeFile(makeRegion("globe", {1, 360, 1, 720}, 2015, 2), folder);
  struct Cut {
    const char* name;
    Box box;
    const char* lonLatBox;  // west,east,south,north as CDO takes them
  };
  const Cut cuts[] = {
      {"europe", {81, 30, 341, 60}, "-10,20,35,50"},
      {"dateline", {150, 10, 1, 20, 701, 20}, "170,190,10.5,15.5"},
  };
  for (const Cut& c : cuts) {
    SCOPED_TRACE(c.name);
    const std::string own = writeFile(makeRegion(c.name, c.box, 2015, 2), folder);
    const std::string cut = folder + "/" + c.name + "_cut.nc";
    const ShellRun run = runShell("/usr/bin/cdo -s sellonlatbox," + std::string(c.lonLatBox) + " " + globe + " " + cut);
    ASSERT_EQ(run.status, 0) << run.out;
    // Axes are compared value by value, so the cut must keep the same order and the longitudes
    // past 180.
    EXPECT_EQ(readDoubles(cut, "lon"), readDoubles(own, "lon"));
    EXPECT_EQ(readDoubles(cut, "lat"), readDoubles(own, "lat"));
    EXPECT_EQ(readDoubles(cut, "time"), readDoubles(own, "time"));
    std::string error;
    const std::vector<float> cutValues = readValues(cut, error);
    const std::vector<float> ownValues = readValues(own, error);
    ASSERT_EQ(cutValues.size(), ownValues.size()) << error;
    EXPECT_TRUE(cutValues == ownValues);  // no NaN in these: the fill value compares equal to itself
  }
}

}  // namespace
