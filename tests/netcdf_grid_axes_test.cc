// Regular grids of any resolution and orientation, in the engine's terms and back to the file's indices.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "netcdf/grid_axes.h"

namespace {

// Each value is computed from i directly instead of by repeated addition, so no rounding builds up
// along a long axis.
std::vector<double> axis(double first, double step, int count) {
  std::vector<double> v;
  for (int i = 0; i < count; ++i) v.push_back(first + step * i);
  return v;
}

struct Made {
  bool ok;
  NcGrid grid;
  NcGridMap map;
  std::string note, error;
};

// A nonzero latStep or lonStep supplies the spacing that a single-value axis cannot show by
// itself, and 0 supplies none. The file name "g.nc" appears in every error message.
Made make(const std::vector<double>& lats, const std::vector<double>& lons, double latStep = 0, double lonStep = 0) {
  Made m;
  m.ok = makeNcGrid(lats.data(), lats.size(), latStep, lons.data(), lons.size(), lonStep, "g.nc", m.grid, m.map, m.note,
                    m.error);
  return m;
}

// std::remainder by 360 lands in [-180, 180], so two longitudes a whole turn apart come out as 0.
// For example, wrap(380.25 - 20.25) = 0.
double wrap(double lon) { return std::remainder(lon, 360.0); }

TEST(GridAxes, EveryOrientationInEngineTermsAndBack) {
  std::vector<double> wrapped = axis(180.25, 0.5, 360);
  const std::vector<double> east = axis(0.25, 0.5, 360);
  // This gives 180.25 .. 359.75 followed by 0.25 .. 179.75: the axis jumps back by a turn partway
  // through, and the reader is expected to carry the second half on past 360.
  wrapped.insert(wrapped.end(), east.begin(), east.end());
  std::vector<double> float01;  // a 0.1-degree grid stored in single precision
  // The float rounding makes each step differ slightly from 0.1, yet the axis must still pass as
  // regular, with dLon within 1e-6 of 0.1.
  for (double v : axis(-179.95, 0.1, 3600)) float01.push_back(static_cast<float>(v));
  // The expected grid is in engine terms: row 1 at northLat, column 1 at westLon, both steps
  // positive. So "south to north" still expects northLat 89.75, and the regional case across 180
  // expects westLon 170.25 reaching 189.75 rather than a wrap to negative longitudes.
  const struct {
    const char* name;
    std::vector<double> lats, lons;
    int32_t rows, columns;
    double northLat, dLat, westLon, dLon;
    bool global;
    const char* note;
  } cases[] = {
      {"north to south, -180..180", axis(89.75, -0.5, 360), axis(-179.75, 0.5, 720), 360, 720, 89.75, 0.5, -179.75, 0.5,
       true, ""},
      {"south to north", axis(-89.75, 0.5, 360), axis(-179.75, 0.5, 720), 360, 720, 89.75, 0.5, -179.75, 0.5, true,
       "rows south to north, turned round"},
      {"0..360", axis(89.75, -0.5, 360), axis(0.25, 0.5, 720), 360, 720, 89.75, 0.5, -179.75, 0.5, true,
       "longitudes 0.25 .. 359.75 taken as -179.75 .. 179.75"},
      {"centres on -180", axis(89.75, -0.5, 360), axis(-180, 0.5, 720), 360, 720, 89.75, 0.5, -180, 0.5, true, ""},
      {"centres on 180 first", axis(89.75, -0.5, 360), axis(180, 0.5, 720), 360, 720, 89.75, 0.5, -180, 0.5, true,
       "longitudes 180 .. 539.5 taken as -180 .. 179.5"},
      {"starting anywhere", axis(89.75, -0.5, 360), axis(20.25, 0.5, 720), 360, 720, 89.75, 0.5, -179.75, 0.5, true,
       "longitudes 20.25 .. 379.75 taken as -179.75 .. 179.75"},
      {"wrapping within the file", axis(89.75, -0.5, 360), wrapped, 360, 720, 89.75, 0.5, -179.75, 0.5, true,
       "longitudes 180.25 .. 539.75 taken as -179.75 .. 179.75"},
      {"east to west", axis(89.75, -0.5, 360), axis(179.75, -0.5, 720), 360, 720, 89.75, 0.5, -179.75, 0.5, true,
       "columns east to west, turned round"},
      {"2.5 degrees", axis(88.75, -2.5, 72), axis(1.25, 2.5, 144), 72, 144, 88.75, 2.5, -178.75, 2.5, true,
       "longitudes 1.25 .. 358.75 taken as -178.75 .. 178.75"},
      {"0.1 degrees in single precision", axis(-89.95, 0.1, 1800), float01, 1800, 3600, 89.95, 0.1, -179.95, 0.1, true,
       "rows south to north, turned round"},
      {"regional", axis(50.25, -0.5, 4), axis(5.25, 0.5, 6), 4, 6, 50.25, 0.5, 5.25, 0.5, false, ""},
      {"regional west of 180 in 0..360", axis(10.5, -1, 3), axis(190.5, 1, 10), 3, 10, 10.5, 1, -169.5, 1, false,
       "longitudes 190.5 .. 199.5 taken as -169.5 .. -160.5"},
      {"regional across 180 keeps going past it", axis(10.25, -0.5, 2), axis(170.25, 0.5, 40), 2, 40, 10.25, 0.5,
       170.25, 0.5, false, ""},
      {"regional across 180 in -180..180 terms", axis(10.25, -0.5, 2), axis(-189.75, 0.5, 40), 2, 40, 10.25, 0.5,
       170.25, 0.5, false, "longitudes -189.75 .. -170.25 taken as 170.25 .. 189.75"},
  };
  for (const auto& c : cases) {
    const Made m = make(c.lats, c.lons);
    ASSERT_TRUE(m.ok) << c.name << ": " << m.error;
    EXPECT_EQ(m.grid.rows, c.rows) << c.name;
    EXPECT_EQ(m.grid.columns, c.columns) << c.name;
    EXPECT_NEAR(m.grid.northLat, c.northLat, 1e-4) << c.name;
    EXPECT_NEAR(m.grid.dLat, c.dLat, 1e-6) << c.name;
    EXPECT_NEAR(m.grid.westLon, c.westLon, 1e-4) << c.name;
    EXPECT_NEAR(m.grid.dLon, c.dLon, 1e-6) << c.name;
    EXPECT_EQ(m.grid.global, c.global) << c.name;
    EXPECT_EQ(m.note, c.note) << c.name;
    // Every engine row and column leads to the file's value at its centre.
    for (int32_t row = 1; row <= m.grid.rows; ++row) {
      // fileRowOf takes a 1-based engine row and returns a 0-based file index. In the "south to
      // north" case, row 1 should give index 359, which holds 89.75.
      const int64_t i = fileRowOf(m.grid, m.map, row);
      ASSERT_NEAR(c.lats[static_cast<size_t>(i)], m.grid.northLat - (row - 1) * m.grid.dLat, 1e-4)
          << c.name << " row " << row;
    }
    for (int32_t column = 1; column <= m.grid.columns; ++column) {
      const int64_t j = fileColumnOf(m.grid, m.map, column);
      const double engine = m.grid.westLon + (column - 1) * m.grid.dLon;
      // The difference goes through wrap because file longitudes may sit a turn away from the
      // engine's. In the "0..360" case, column 1 (-179.75) maps to file value 180.25, and the 360
      // between them wraps to 0.
      ASSERT_NEAR(wrap(c.lons[static_cast<size_t>(j)] - engine), 0, 1e-4) << c.name << " column " << column;
    }
  }
}

TEST(GridAxes, SingleRowsAndColumnsTakeTheirSpacingFromBounds) {
  Made m = make({47.25}, {8.75}, 0.5, 0.5);
  ASSERT_TRUE(m.ok) << m.error;
  EXPECT_EQ(m.grid.rows, 1);
  // Only the rows, the latitude spacing and `global` are checked. A single cell is never global.
  EXPECT_EQ(m.grid.dLat, 0.5);
  EXPECT_FALSE(m.grid.global);
  m = make({47.25}, {8.75});
  EXPECT_FALSE(m.ok);
  EXPECT_EQ(m.error, "the latitude axis of g.nc has a single value and no bounds to tell its spacing");
}

TEST(GridAxes, AxesThatAreNoRegularGridAreRefused) {
  std::vector<double> gap = axis(-179.75, 0.5, 720);
  // This shifts value 100 (0-based) from -129.75 to -129.5, so the step into it is 0.75. The
  // message counts values from 1, hence "value 101".
  gap[100] += 0.25;
  const struct {
    const char* name;
    std::vector<double> lats, lons;
    const char* error;
  } cases[] = {
      {"uneven longitudes", axis(89.75, -0.5, 4), gap,
       "the longitude axis of g.nc is not evenly spaced: value 101 is -129.5 after -130.25 (a step of 0.75 where 0.5 "
       "is the mean)"},
      {"a Gaussian grid's latitudes", {80.0, 60.5, 41.0, 20.0}, axis(0, 1, 4), nullptr},
      {"repeated latitudes", {10, 10, 10}, axis(0, 1, 4), "the latitude axis of g.nc repeats its first value 10"},
      {"beyond the pole", axis(90.5, -0.5, 3), axis(0, 1, 4),
       "the latitude axis of g.nc goes beyond the poles (89.5 .. 90.5)"},
      {"more than a turn", axis(0, 1, 2), axis(0, 1, 400),
       "the longitude axis of g.nc covers more than 360 degrees (400 x 1)"},
      {"no latitudes", {}, axis(0, 1, 4), "the latitude axis of g.nc is empty"},
      {"a NaN",
       {0, std::nan(""), 2},
       axis(0, 1, 4),
       "the latitude axis of g.nc has a value that is not a number (value 2)"},
  };
  for (const auto& c : cases) {
    const Made m = make(c.lats, c.lons);
    EXPECT_FALSE(m.ok) << c.name;
    // A null error, as for the Gaussian latitudes, checks only that the axis is refused, not the
    // wording.
    if (c.error) {
      EXPECT_EQ(m.error, c.error) << c.name;
    }
  }
}

}  // namespace
