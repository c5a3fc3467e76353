// Opening netCDF files: which variable, which grid and months, and the errors a user meets, on small
// files made for each case.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "netcdf/cell_reader.h"
#include "netcdf/source_open.h"
#include "netcdf_input_fixture.h"

namespace {

// The file goes to the shared input folder under the case's name. A failed write only marks the
// test failed and still returns the path, so the open that follows reports its own error.
std::string writeCase(const std::string& name, const SmallFile& file) {
  const std::string path = inputTestFolder() + "/" + name + ".nc";
  std::string error;
  EXPECT_TRUE(writeSmallFile(path, file, error)) << name << ": " << error;
  return path;
}

struct Opened {
  bool ok;
  NcSource source;
  std::string error;
};

// An empty variable name leaves the choice to openNcSource, which then looks for the one variable
// with a time, a latitude and a longitude dimension.
Opened openCase(const std::string& path, const std::string& variable = "") {
  Opened o;
  o.ok = openNcSource(path, variable, o.source, o.error);
  return o;
}

// A small grid: 3 months, 4 rows, 5 columns.
SmallFile small(nc_type type = NC_FLOAT) {
  // evenAxis takes a start, a step and a count. Latitudes run 1.5 down to -1.5 and longitudes 10.5
  // up to 14.5, both one degree apart.
  return gridFile(evenAxis(1.5, -1, 4), evenAxis(10.5, 1, 5), monthlyDays(3), type);
}

// Returns the named variable for editing in place. On an unknown name it records a failure and
// returns the last variable, so the file must hold at least one.
SmallVariable& var(SmallFile& file, const std::string& name) {
  for (SmallVariable& v : file.vars)
    if (v.name == name) return v;
  ADD_FAILURE() << "no variable " << name;
  return file.vars.back();
}

// Each case renames the dimensions and the coordinate variables to t, y and x, so only the case's
// attributes can tell the axes apart.
TEST(NcSource, TheVariableIsFoundByItsAxesAttributesOrNames) {
  // Dimensions named t, y, x, told apart by standard_name, units (variants) or axis alone.
  const struct {
    const char* name;
    SmallAttribute time, lat, lon;
  } cases[] = {
      {"standard names", text("standard_name", "time"), text("standard_name", "latitude"),
       text("standard_name", "longitude")},
      {"axis", text("axis", "T"), text("axis", "Y"), text("axis", "X")},
      {"unit variants", text("units", "days since 1900-01-01"), text("units", "degree_N"), text("units", "degreesE")},
  };
  for (const auto& c : cases) {
    SmallFile file = small();
    file.dims = {{"t", 3}, {"y", 4}, {"x", 5}};
    var(file, "time").name = "t";
    var(file, "lat").name = "y";
    var(file, "lon").name = "x";
    for (SmallVariable& v : file.vars) {
      // Every dimension list is rewritten, v's included, so the data variable still names the
      // renamed dimensions.
      for (std::string& d : v.dims) d = d == "time" ? "t" : d == "lat" ? "y" : d == "lon" ? "x" : d;
      // Time keeps its units in every case because its values are decoded through them. The case's
      // attribute is added beside them.
      if (v.name == "t") v.attributes = {text("units", "days since 1900-01-01"), c.time};
      if (v.name == "y") v.attributes = {c.lat};
      if (v.name == "x") v.attributes = {c.lon};
    }
    // A variable with no dimensions is added. Opening must pass over it and still pick v.
    file.vars.push_back({"crs", NC_INT, {}, {}, {}, {}, 0});
    Opened o = openCase(writeCase(c.name, file));
    ASSERT_TRUE(o.ok) << c.name << ": " << o.error;
    EXPECT_EQ(o.source.variable, "v") << c.name;
    EXPECT_EQ(o.source.grid.rows, 4) << c.name;
    EXPECT_EQ(o.source.time.monthCount, 3) << c.name;
    closeNcSource(o.source);
  }
  // And by the usual names alone.
  SmallFile plain = small();
  // With the attributes gone, only the names lat and lon are left to identify the axes.
  var(plain, "lat").attributes.clear();
  var(plain, "lon").attributes.clear();
  Opened o = openCase(writeCase("names", plain));
  EXPECT_TRUE(o.ok) << o.error;
  EXPECT_EQ(o.source.variable, "v");
  closeNcSource(o.source);
}

TEST(NcSource, WhatTheEngineAndTheManifestAreTold) {
  SmallFile file = small(NC_SHORT);
  // Stored south to north, yet the grid below reports 1.5 as its northern row and a positive dLat.
  // The decoding text names this as "turned round".
  var(file, "lat").values = evenAxis(-1.5, 1, 4);  // south to north
  var(file, "v").attributes = {text("long_name", "an index"), text("units", "1"),
                               number("_FillValue", NC_SHORT, {-999}), number("scale_factor", NC_DOUBLE, {0.01})};
  var(file, "time").attributes.push_back(text("calendar", "noleap"));
  // In noleap days, 14 is day 15 of the first month, 45 = 31 + 14 is day 15 of the second, and 73
  // = 31 + 28 + 14 is day 15 of the third.
  var(file, "time").values = {14, 45, 73};  // the 15th in noleap days since 1900
  var(file, "v").chunks = {1, 4, 5};
  var(file, "v").deflate = 2;
  const std::string path = writeCase("told", file);
  Opened o = openCase(path);
  ASSERT_TRUE(o.ok) << o.error;
  const NcSource& s = o.source;
  EXPECT_EQ(s.path, path);
  EXPECT_EQ(s.variable, "v");
  EXPECT_EQ(s.longName, "an index");
  EXPECT_EQ(s.units, "1");
  EXPECT_EQ(std::make_tuple(s.grid.rows, s.grid.columns, s.grid.northLat, s.grid.dLat, s.grid.westLon, s.grid.dLon,
                            s.grid.global),
            std::make_tuple(4, 5, 1.5, 1.0, 10.5, 1.0, false));
  EXPECT_EQ(std::make_tuple(s.time.firstYear, s.time.firstMonth, s.time.monthCount, s.time.calendar),
            std::make_tuple(1900, 1, int64_t{3}, std::string("noleap")));
  // The decoding text lists, in order, the fill value, the scale, the stored type, the row order
  // and the calendar.
  EXPECT_EQ(s.decoding,
            "_FillValue -999, scale_factor 0.01, short values, rows south to north, turned round, calendar noleap");
  EXPECT_EQ(s.storageText, "netCDF-4, chunks 1 x 4 x 5, deflate level 2 with shuffle");
  closeNcSource(o.source);
  // After the first close ncid is -1, and the second close finds nothing left to close.
  closeNcSource(o.source);  // twice is harmless
  EXPECT_EQ(o.source.ncid, -1);

  // The same variable is rewritten in the 64-bit offset format without chunks or deflate, so the
  // storage text changes to the classic wording.
  file.format = NC_64BIT_OFFSET;
  var(file, "v").chunks.clear();
  var(file, "v").deflate = 0;
  o = openCase(writeCase("told-classic", file));
  ASSERT_TRUE(o.ok) << o.error;
  EXPECT_EQ(o.source.storageText, "netCDF 64-bit offset, contiguous");
  closeNcSource(o.source);
}

TEST(NcSource, VariablesThatCannotBeReadAreNamedWithWhatWasFound) {
  SmallFile several = small();
  // A second variable with the same three dimensions makes the choice ambiguous, so --var is asked
  // for.
  several.vars.push_back({"w", NC_FLOAT, {"time", "lat", "lon"}, {}, {}, {}, 0});
  SmallFile none = small();
  // Dropping the last variable removes v, leaving only the coordinates and a map without time.
  none.vars.pop_back();
  none.vars.push_back({"map", NC_FLOAT, {"lat", "lon"}, {}, {}, {}, 0});
  SmallFile extra = small();
  // With a lev dimension of 2, the grid's 60 values no longer fit the shape, so they are cleared.
  extra.dims.push_back({"lev", 2});
  var(extra, "v").dims = {"time", "lev", "lat", "lon"};
  var(extra, "v").values.clear();
  SmallFile chars = small(NC_CHAR);
  var(chars, "v").values.clear();
  const SmallFile plain = small();
  SmallFile noTimes = small();
  // The first variable is the time variable. Its dimension stays, but no variable carries its
  // values.
  noTimes.vars.erase(noTimes.vars.begin());

  const struct {
    const char* name;
    const SmallFile& file;
    const char* variable;
    const char* error;  // after the file's path
  } cases[] = {
      {"several", several, "",
       " has several variables with a time, a latitude and a longitude dimension: "
       "v(time, lat, lon), w(time, lat, lon); name one with --var"},
      {"none", none, "",
       " has no variable with a time, a latitude and a longitude dimension; its variables: "
       "time(time), lat(lat), lon(lon), map(lat, lon)"},
      {"unknown", plain, "spei",
       " has no variable spei; its variables: time(time), lat(lat), lon(lon), "
       "v(time, lat, lon)"},
      {"not gridded", none, "map", ""},
      {"extra", extra, "v",
       " has the dimensions (time, lev, lat, lon); a time, a latitude and a longitude dimension are read, each once "
       "and no other"},
      {"chars", chars, "", " holds char values; readable are byte, short, int, float and double"},
      {"no times", noTimes, "", " has no time values (no variable time)"},
  };
  for (const auto& c : cases) {
    const std::string path = writeCase(std::string("bad-") + c.name, c.file);
    const Opened o = openCase(path, c.variable);
    ASSERT_FALSE(o.ok) << c.name;
    // A failed open leaves no handle, so nothing needs closing.
    EXPECT_EQ(o.source.ncid, -1) << c.name;
    // Every message starts from the file's path; the case's text is looked for anywhere after it.
    EXPECT_NE(o.error.find(path), std::string::npos) << c.name << ": " << o.error;
    EXPECT_NE(o.error.find(c.error), std::string::npos) << c.name << ": " << o.error;
  }
}

// Each case changes only the time values of the small grid. The message is compared whole: a fixed
// prefix, the path, then the case's text.
TEST(NcSource, TimeAxesThatAreNotMonthlyAreRefusedWithTheStep) {
  const struct {
    const char* name;
    std::vector<double> times;
    const char* error;
  } cases[] = {
      {"gap", {380, 411, 470}, " is not monthly: step 2 goes from 1901-02-16 to 1901-04-16 (no value for 1901-03)"},
      {"duplicate",
       {380, 385, 411},
       " is not monthly: step 1 goes from 1901-01-16 to 1901-01-21 (two values in 1901-01)"},
      {"daily", {380, 381, 382}, " is not monthly: step 1 goes from 1901-01-16 to 1901-01-17 (two values in 1901-01)"},
  };
  for (const auto& c : cases) {
    SmallFile file = small();
    var(file, "time").values = c.times;
    const std::string path = writeCase(std::string("time-") + c.name, file);
    const Opened o = openCase(path);
    ASSERT_FALSE(o.ok) << c.name;
    EXPECT_EQ(o.error, "the time axis of " + path + c.error) << c.name;
  }
}

// The content decides the message, whatever the file is named. A .csv name, for example, still
// gets "not a netCDF file".
TEST(NcSource, FilesThatAreNoNetcdfAreToldByTheirContent) {
  const std::string folder = inputTestFolder();
  const struct {
    const char* name;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"spei.nc.gz", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00", 8) + std::string(100, 'x'),
       " is gzip-compressed: gunzip it first"},
      {"regions.csv", "name,north,south,east,west\nalps,48,43.5,16,5\n", " is not a netCDF file"},
      {"zeros.nc", std::string(100, '\0'), " is neither the fixed-width text data file nor a netCDF file"},
  };
  for (const auto& c : cases) {
    const std::string path = folder + "/" + c.name;
    // The temporary stream writes the bytes raw and closes at the end of the statement, before the
    // open.
    std::ofstream(path, std::ios::binary) << c.bytes;
    const Opened o = openCase(path);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.error, path + c.error);
  }
  // The expected text carries the system's wording for a missing file, passed through with the
  // header read.
  const Opened missing = openCase(folder + "/missing.nc");
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error, "reading " + folder +
                               "/missing.nc, its header: No such file or directory (the system's error, passed on by "
                               "the netCDF library)");
}

TEST(NcSource, ARegionalGridReadsWhatItHasOfARequestPartlyOutside) {
  // 4 rows (1.5 .. -1.5 N) and 5 columns across the 180-degree meridian (179.5 .. 183.5), kept in
  // their order past 180.
  SmallFile file = gridFile(evenAxis(1.5, -1, 4), evenAxis(179.5, 1, 5), monthlyDays(3));
  var(file, "v").attributes = {number("_FillValue", NC_FLOAT, {-1})};
  // Values are laid out 20 a month and 5 a row, all counted from zero.
  var(file, "v").values[1 * 20 + 2 * 5 + 3] = -1;  // month 2, row 3, column 4: missing
  Opened o = openCase(writeCase("regional", file));
  ASSERT_TRUE(o.ok) << o.error;
  EXPECT_FALSE(o.source.grid.global);
  EXPECT_EQ(o.source.grid.westLon, 179.5);

  // Rows 0..5 (0 and 5 outside), columns -1..2 and 4..7 (-1, 0, 6, 7 outside).
  const std::vector<NcRowRequest> request = rowsRequest(0, 5, {{-1, 4}, {4, 4}});
  // The store takes 3 months a cell, matching the read of months 0 to 2 below.
  TestStore store{3, {}, {}};
  UndeclaredHuge huge;
  std::string error;
  ASSERT_TRUE(readNcCells(o.source, request, 0, 3, storeOf(store), nullptr, nullptr, huge, error)) << error;
  // Cells are numbered through the request in order: each row, each range, then each column.
  // Columns outside the grid are numbered too.
  int64_t cell = 0;
  for (const NcRowRequest& row : request) {
    for (const NcColumnRange& range : row.ranges) {
      for (int32_t column = range.first; column < range.first + range.count; ++column, ++cell) {
        const bool inside = row.row >= 1 && row.row <= 4 && column >= 1 && column <= 5;
        // Cells outside the grid are never stored; each inside cell is stored exactly once.
        EXPECT_EQ(store.calls.count(cell), inside ? 1u : 0u) << "cell " << cell;
        for (int64_t k = 0; k < 3; ++k) {
          // The grid holds k * 10000 + i * 100 + j with zero-based i and j. Month 0 of request row
          // 2, column 3 is 0 + 100 + 2 = 102. Cells outside the grid and the cell filled with -1
          // read as -99.99.
          const float expected = !inside || (k == 1 && row.row == 3 && column == 4)
                                     ? -99.99f
                                     : static_cast<float>(k * 10000 + (row.row - 1) * 100 + (column - 1));
          EXPECT_EQ(storedValue(store, cell, k), expected)
              << "row " << row.row << " column " << column << " month " << k;
        }
      }
    }
  }
  // 6 request rows times 8 requested columns give 48 cell numbers.
  EXPECT_EQ(cell, 6 * 8);
  closeNcSource(o.source);
}

TEST(NcSource, EveryTypeUnpacksAndUndeclaredHugeValuesAreCounted) {
  // Cell values k * 10000 + i * 100 + j of the small grid are too big for bytes and shorts: each
  // case writes its own.
  const struct {
    nc_type type;
    std::vector<SmallAttribute> attributes;
    std::vector<double> stored;   // per cell of month 0, row 0
    std::vector<float> expected;  // -99.99: missing
  } cases[] = {
      {NC_BYTE,
       {number("_FillValue", NC_BYTE, {-128}), number("scale_factor", NC_FLOAT, {0.5})},
       {-128, -3, 0, 127, 1},
       {-99.99f, -1.5f, 0, 63.5f, 0.5f}},
      {NC_UBYTE, {number("add_offset", NC_DOUBLE, {-100})}, {0, 255, 100, 1, 2}, {-100, 155, 0, -99, -98}},
      {NC_SHORT,
       {number("missing_value", NC_SHORT, {-1, -2}), number("valid_min", NC_SHORT, {-5})},
       {-1, -2, -6, -5, 32767},
       {-99.99f, -99.99f, -99.99f, -5, 32767}},
      {NC_INT, {number("valid_max", NC_INT, {1000})}, {1001, -2000000000, 1000, 0, 5}, {-99.99f, -2e9f, 1000, 0, 5}},
      {NC_DOUBLE,
       {number("_FillValue", NC_DOUBLE, {1e20})},
       {1e20, 1e30, 1e300, 0.1, std::nan("")},
       {-99.99f, 1e30f, INFINITY, 0.1f, -99.99f}},
  };
  for (const auto& c : cases) {
    // One row at latitude 0.25 and five columns from 0.25, half a degree apart, over one month.
    SmallFile file = gridFile({0.25}, evenAxis(0.25, 0.5, 5), monthlyDays(1), c.type);
    var(file, "lat").values = {0.25};
    // A one-value axis has no spacing between values, so a bounds variable from 0 to 0.5 is given
    // for the row.
    var(file, "lat").attributes.push_back(text("bounds", "lat_bnds"));
    file.dims.push_back({"bnds", 2});
    file.vars.push_back({"lat_bnds", NC_DOUBLE, {"lat", "bnds"}, {}, {0, 0.5}, {}, 0});
    var(file, "v").attributes = c.attributes;
    var(file, "v").values = c.stored;
    Opened o = openCase(writeCase("type-" + std::to_string(c.type), file));
    ASSERT_TRUE(o.ok) << c.type << ": " << o.error;
    TestStore store{1, {}, {}};
    UndeclaredHuge undeclaredHuge;
    std::string error;
    ASSERT_TRUE(readNcCells(o.source, rowsRequest(1, 1, {{1, 5}}), 0, 1, storeOf(store), nullptr, nullptr,
                            undeclaredHuge, error))
        << error;
    // huge counts the expected values of magnitude at least 1e15. In the double case these are
    // 1e30 and the infinity from 1e300, which is too big for a float: count 2, first 1e30. The int
    // case's -2e9 stays below the limit.
    int64_t huge = 0;
    double first = 0;
    for (int64_t cell = 0; cell < 5; ++cell) {
      const float expected = c.expected[static_cast<size_t>(cell)];
      // Each stored value is unpacked through the source's attributes before the compare. For
      // example, byte -3 times 0.5 is -1.5, ubyte 255 - 100 is 155, short -6 falls below valid_min
      // -5, and int 1001 lies above valid_max 1000.
      EXPECT_EQ(unpackedValue(o.source, storedValue(store, cell, 0)), expected) << c.type << " cell " << cell;
      if (std::fabs(expected) >= 1e15f && huge++ == 0) first = expected;
    }
    EXPECT_EQ(undeclaredHuge.count, huge) << c.type;
    EXPECT_EQ(undeclaredHuge.first, first) << c.type;
    closeNcSource(o.source);
  }
}

TEST(NcSource, AReadBeyondTheAxisOrOfAClosedFileFails) {
  Opened o = openCase(writeCase("span", small()));
  ASSERT_TRUE(o.ok) << o.error;
  TestStore store{3, {}, {}};
  UndeclaredHuge huge;
  std::string error;
  // Months start at 1 and count 3, but the file ends at month 2 counted from zero. The message
  // counts from one, so it says 2 to 4.
  EXPECT_FALSE(readNcCells(o.source, rowsRequest(1, 1, {{1, 1}}), 1, 3, storeOf(store), nullptr, nullptr, huge, error));
  EXPECT_EQ(error, "reading " + o.source.path + ": months 2 to 4 are asked for, the file has 3");
  closeNcSource(o.source);
  // Once the source is closed, the same read fails; its message is not checked.
  EXPECT_FALSE(readNcCells(o.source, rowsRequest(1, 1, {{1, 1}}), 0, 1, storeOf(store), nullptr, nullptr, huge, error));
}

}  // namespace
