// NAME.nc as `gridsifter extract` writes it from a data file: every value equals the time-series
// file's value of the same cell and month, sea cells and missing months are fill, for an ordinary
// box, a box across the 180-degree meridian, a point and the whole globe.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "netcdf_fixture.h"
#include "support/command_run.h"
#include "support/extract_files.h"
#include "support/file_contents.h"
#include "support/temp_path.h"
#include "text/field_format.h"

namespace {

// A cell and month: centre in hundredths of a degree, year, month.
using Key = std::tuple<long, long, int, int>;

long hundredthsOf(double degrees) { return std::lround(degrees * 100.0); }

// Every value of a time-series file as its six printed characters.
std::map<Key, std::string> timeSeriesValues(const std::string& text) {
  std::map<Key, std::string> values;
  forEachTimeSeriesValue(text, [&](double lon, double lat, int year, int month, const std::string& field) {
    values[{hundredthsOf(lon), hundredthsOf(lat), year, month}] = field;
  });
  return values;
}

TEST(NetcdfExtract, EveryValueIsTheTimeSeriesFilesValue) {
  const std::string folder = makeTempFolder("nc");
  const std::string data = folder + "/sample.dat";
  ASSERT_TRUE(makeSampleFile(data, 2));
  // One cell with a month missing, as the real file has them: -99.99 touching the value before it.
  markMonthMissing(data, 0, 4, 95, 350);

  const CommandRun run = runCommand(GRIDSIFTER_PROGRAM,
                                    {"extract", "--data", data, "--out", folder, "--years", "1901-1902", "--format",
                                     "tsf,nc", "--box", "europe=50,40,0,-10", "--box", "pacific=20,-20,-170,170",
                                     "--point", "london=51.4,-0.12", "--box", "globe=90,-90,180,-180"},
                                    folder);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  for (const char* name : {"europe", "pacific", "london", "globe"}) {
    SCOPED_TRACE(name);
    const std::string base = folder + "/" + name;
    const std::map<Key, std::string> expected = timeSeriesValues(readFile(base + ".TSF"));
    std::string error;
    const std::vector<float> values = readValues(base + ".nc", error);
    ASSERT_EQ(error, "");
    const std::vector<double> times = readDoubles(base + ".nc", "time");
    const std::vector<double> lats = readDoubles(base + ".nc", "lat");
    const std::vector<double> lons = readDoubles(base + ".nc", "lon");
    ASSERT_EQ(times.size(), 24u);
    ASSERT_EQ(values.size(), times.size() * lats.size() * lons.size());
    size_t landValues = 0, mismatches = 0;
    for (size_t t = 0; t < times.size(); ++t) {
      for (size_t y = 0; y < lats.size(); ++y) {
        for (size_t x = 0; x < lons.size(); ++x) {
          const double lon = lons[x] > 180 ? lons[x] - 360 : lons[x];
          const float value = values[(t * lats.size() + y) * lons.size() + x];
          const auto found = expected.find({hundredthsOf(lon), hundredthsOf(lats[y]), 1901 + static_cast<int>(t / 12),
                                            static_cast<int>(t % 12) + 1});
          if (found == expected.end()) {
            mismatches += value != -99.99f;  // a sea cell: fill in every month
            continue;
          }
          ++landValues;
          char printed[7] = {};
          formatReal(printed, value, 6, 2);
          mismatches += found->second != printed;
        }
      }
    }
    EXPECT_EQ(mismatches, 0u);
    EXPECT_EQ(landValues, expected.size());
    EXPECT_GT(landValues, 0u);
  }
}

}  // namespace
