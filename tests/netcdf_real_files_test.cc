// `gridsifter extract` on netCDF files as independent tools write them, through the real program: a
// 0.5-degree grid with centres on whole and half degrees, 0..360 and short-packed with its time axis
// named valid_time; a 1/24-degree regional grid; a variable stored (lon, lat, time); a noleap model
// file; a file that leaves its fill value undeclared; a cell without values in one year. Each row is
// a command and what its output must hold.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "netcdf_input_fixture.h"
#include "support/command_run.h"
#include "support/file_contents.h"
#include "support/shell_tools.h"

namespace {

using Values = std::function<double(size_t k, size_t i, size_t j)>;

// A file of one variable "v" of `type` over `lats` x `lons` x `months` months from January 1901, its
// dimensions in `order` (of "time", "lat", "lon"), month k of cell (i, j) `value(k, i, j)`.
struct Grid {
  std::vector<double> lats, lons;
  int months = 12;
  nc_type type = NC_FLOAT;
  std::vector<std::string> order = {"time", "lat", "lon"};
  std::vector<SmallAttribute> attributes;
  std::string timeName = "time";
  std::vector<SmallAttribute> timeAttributes = {text("units", "days since 1900-01-01")};
  std::vector<double> times = monthlyDays(12);
  int format = NC_NETCDF4;
  std::vector<size_t> chunks;
};

std::string write(const std::string& name, const Grid& g, const Values& value) {
  SmallFile file;
  file.format = g.format;
  const std::map<std::string, size_t> length = {
      {g.timeName, g.times.size()}, {"lat", g.lats.size()}, {"lon", g.lons.size()}};
  std::vector<std::string> dims;
  for (const std::string& d : g.order) dims.push_back(d == "time" ? g.timeName : d);
  for (const std::string& d : dims) file.dims.push_back({d, length.at(d)});
  file.vars.push_back({g.timeName, NC_DOUBLE, {g.timeName}, g.timeAttributes, g.times, {}, 0});
  file.vars.push_back({"lat", NC_DOUBLE, {"lat"}, {text("units", "degrees_north")}, g.lats, {}, 0});
  file.vars.push_back({"lon", NC_DOUBLE, {"lon"}, {text("units", "degrees_east")}, g.lons, {}, 0});
  SmallVariable v{"v", g.type, dims, g.attributes, {}, g.chunks, 0};
  // Every value in the file's order: the last dimension varies fastest.
  size_t at[3] = {};  // time, lat, lon
  const auto axis = [&](const std::string& d) { return d == "time" ? 0 : d == "lat" ? 1 : 2; };
  const size_t n0 = length.at(dims[0]), n1 = length.at(dims[1]), n2 = length.at(dims[2]);
  for (size_t a = 0; a < n0; ++a) {
    for (size_t b = 0; b < n1; ++b) {
      for (size_t c = 0; c < n2; ++c) {
        at[axis(g.order[0])] = a;
        at[axis(g.order[1])] = b;
        at[axis(g.order[2])] = c;
        v.values.push_back(value(at[0], at[1], at[2]));
      }
    }
  }
  file.vars.push_back(v);
  const std::string path = inputTestFolder() + "/" + name;
  std::string error;
  EXPECT_TRUE(writeSmallFile(path, file, error)) << name << ": " << error;
  return path;
}

std::vector<double> between(double first, double step, int count) { return evenAxis(first, step, count); }

// The files of the table, written once.
struct Files {
  std::string era5, turin, lonlat, lonlatClassic, noleap, undeclared, gappy, med, basins, csv, empty;
};

const Files& files() {
  static const Files made = [] {
    Files f;
    // ERA5-like: 0.5 degrees with centres on whole and half degrees, 0..360, short-packed with a float
    // scale_factor, its time axis valid_time in hours at each month's start.
    Grid era5;
    era5.lats = between(50, -0.5, 21);
    era5.lons = between(0, 0.5, 720);
    era5.type = NC_SHORT;
    era5.months = 24;
    era5.attributes = {number("_FillValue", NC_SHORT, {-32767}), number("scale_factor", NC_FLOAT, {0.00125}),
                       number("add_offset", NC_FLOAT, {0})};
    era5.timeName = "valid_time";
    era5.timeAttributes = {text("units", "hours since 1900-01-01"), text("calendar", "proleptic_gregorian")};
    era5.times.clear();
    for (double day : monthlyDays(24)) era5.times.push_back((day - 14) * 24);
    f.era5 = write("era5.nc", era5, [](size_t k, size_t i, size_t j) {
      // 45N 7E in January 1901 unpacks to 4.37499990221113.
      if (k == 0 && i == 10 && j == 14) return 3500.0;
      return static_cast<double>(static_cast<int>((k * 37 + i * 11 + j * 7) % 1600) - 800);
    });

    // TerraClimate-like: 1/24 degree round Turin, int16 in hundredths; the eight columns east of 8.65E
    // are sea.
    Grid turin;
    for (int i = 0; i < 24; ++i) turin.lats.push_back(45 - (i + 0.5) / 24);
    for (int j = 0; j < 48; ++j) turin.lons.push_back(7 + (j + 0.5) / 24);
    turin.type = NC_SHORT;
    turin.attributes = {number("_FillValue", NC_SHORT, {-32768}), number("scale_factor", NC_DOUBLE, {0.01})};
    f.turin = write("turin.nc", turin, [](size_t k, size_t i, size_t j) {
      return j >= 40 ? -32768.0 : static_cast<double>(static_cast<int>((k + i * 48 + j) % 500) - 250);
    });

    // The same 0.5-degree values stored (lon, lat, time), chunked and classic: month k of the cell in
    // row i, column j is k + (10 i + j) / 100.
    Grid lonlat;
    lonlat.lats = between(47.75, -0.5, 10);
    lonlat.lons = between(5.25, 0.5, 10);
    lonlat.order = {"lon", "lat", "time"};
    lonlat.chunks = {4, 5, 12};
    const Values series = [](size_t k, size_t i, size_t j) { return static_cast<double>(k * 100 + i * 10 + j) / 100; };
    f.lonlat = write("lonlat.nc", lonlat, series);
    lonlat.format = NC_CLOBBER;  // the classic format, every variable contiguous
    lonlat.chunks.clear();
    lonlat.order = {"lat", "time", "lon"};
    f.lonlatClassic = write("lattimelon.nc", lonlat, series);

    // A model's noleap calendar in days since 1850, times on the 16th, its own fill value.
    Grid noleap = lonlat;
    noleap.order = {"time", "lat", "lon"};
    noleap.format = NC_NETCDF4;
    noleap.attributes = {number("_FillValue", NC_FLOAT, {-9999})};
    noleap.timeAttributes = {text("units", "days since 1850-01-01"), text("calendar", "noleap")};
    noleap.times.clear();
    constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    for (int m = 0; m < 12; ++m) noleap.times.push_back(51 * 365 + kDaysBefore[m] + 15);
    f.noleap = write("noleap.nc", noleap, series);

    // No attribute at all, 1e30 where a month is missing (April everywhere), and two values a .TSF
    // cannot show in the first cell.
    Grid undeclared = noleap;
    undeclared.attributes.clear();
    undeclared.timeAttributes = {text("units", "days since 1900-01-01")};
    undeclared.times = monthlyDays(12);
    f.undeclared = write("undeclared.nc", undeclared, [](size_t k, size_t i, size_t j) {
      if (k == 3) return 1e30;
      if (i == 0 && j == 0 && k == 5) return 1234.5;
      if (i == 0 && j == 0 && k == 6) return -100.25;
      return static_cast<double>(k) / 10;
    });

    // Nine cells of which none has a value in 1901, all in 1902.
    Grid gappy = undeclared;
    gappy.lats = between(45.5, -0.5, 3);
    gappy.lons = between(6.5, 0.5, 3);
    gappy.months = 24;
    gappy.times = monthlyDays(24);
    gappy.attributes = {number("_FillValue", NC_FLOAT, {-9999})};
    f.gappy = write("gappy.nc", gappy, [](size_t k, size_t, size_t) { return k < 12 ? -9999.0 : 1.5; });

    // 5 x 5 degrees of 0.5-degree cells in the western Mediterranean.
    Grid med = gappy;
    med.lats = between(44.75, -0.5, 10);
    med.lons = between(0.25, 0.5, 10);
    med.months = 12;
    med.times = monthlyDays(12);
    f.med = write("med.nc", med, [](size_t k, size_t, size_t) { return static_cast<double>(k) / 4; });

    // Basins as a GeoJSON file names them, with numbers for ids; the second reaches west of Turin's grid.
    f.basins = inputTestFolder() + "/basins.geojson";
    writeFile(f.basins,
              R"j({"type": "FeatureCollection", "features": [
  {"type": "Feature", "properties": {"name": "Rio Ebro", "id": 17}, "geometry": {"type": "Polygon",
    "coordinates": [[[7.1, 44.1], [7.4, 44.1], [7.4, 44.4], [7.1, 44.4], [7.1, 44.1]]]}},
  {"type": "Feature", "properties": {"name": "Dora (west)", "id": 18}, "geometry": {"type": "Polygon",
    "coordinates": [[[6.5, 44.5], [7.5, 44.5], [7.5, 45.5], [6.5, 45.5], [6.5, 44.5]]]}}]})j");
    f.csv = inputTestFolder() + "/regions.csv";
    writeFile(f.csv, "name,north,south,east,west\nalps,48,43.5,16,5\n");
    f.empty = inputTestFolder() + "/empty.dat";
    writeFile(f.empty, "");
    return f;
  }();
  return made;
}

struct Row {
  const char* what;
  std::vector<std::string> arguments;  // after "extract", the output folder "out" added
  int exitStatus = 0;
  std::vector<std::string> out{}, err{};  // texts standard output and error must hold
  // Texts a file of the output folder must hold; a name starting with "$ " is a shell command run in
  // the test's folder, whose output must hold the text.
  std::vector<std::pair<std::string, std::string>> holds{};
  std::vector<std::string> absent{};  // files the output folder must not hold
};

TEST(RealFiles, EachCommandGivesWhatItsOutputMustHold) {
  const Files& f = files();
  const std::string python = std::string(kPython) + " -c ";
  const std::vector<Row> rows = {
      {"a box takes the centres on its edges, as CDO's sellonlatbox does",
       {"--data", f.era5, "--box", "alps=48,43,16,5", "--dry-run"},
       0,
       {"alps: box 48,43,16,5: rows 5-15 (48 to 43), columns 371-393 (5 to 16), 253 cells defined\n"}},
      {"packed values as a double unpacking gives them; the netCDF file packed and timed as the source",
       {"--data", f.era5, "--box", "p=45,45,7,7", "--years", "1901", "--format", "tsf,csv,nc"},
       0,
       {"p: 1 cells defined, 1 saved\n"},
       {},
       {{"p.TSF", "\n 1901  4.37 "},
        {"p.csv", "7.000,45.000,1901,1,4.37499990221113\n"},
        {"$ ncdump -h out/p.nc", "short v(time, lat, lon)"},
        {"$ ncdump -h out/p.nc", "v:scale_factor = 0.00125f"},
        {"$ ncdump -h out/p.nc", "time:units = \"hours since 1900-01-01\""},
        {"$ ncdump -h out/p.nc", "time:calendar = \"proleptic_gregorian\""},
        {"$ ncdump -v time out/p.nc", "time = 8760, 9504,"}}},
      {"the run tables of the formats chosen, no more",
       {"--data", f.era5, "--box", "alps=48,43,16,5", "--years", "1901", "--format", "stats,table"},
       0,
       {},
       {},
       {{"table.stats.csv", "region,year,month,mean,"}},
       {"table.csv", "alps.csv"}},
      {"coordinates of a 1/24-degree grid as the file has them, to the manifest",
       {"--data", f.turin, "--box", "turin=45,44.9,7.11,7", "--point", "torino=45.07,7.69", "--years", "1901",
        "--format", "csv,cells,nc"},
       0,
       {"turin: 6 cells defined, 6 saved\n",
        "torino: 1 cells defined, 1 saved (outside the data's grid: moved to the nearest cell with values in 1901, "
        "44.98\xc2\xb0N 7.69\xc2\xb0"
        "E, 10.1 km from the point)\n"},
       {},
       {{"turin.csv", "\n7.020833333333333,44.979166666666664,1901,1,"},
        {"turin.cells.csv", "\n7.0625,44.9375,1,"},
        {"manifest.json", "\"lon\": 7.6875,\n        \"lat\": 44.979166666666664,"},
        {"$ " + python + "\"import xarray as x; s = x.open_dataset('" + f.turin +
             "'); o = x.open_dataset('out/turin.nc'); s.sel(lat=o.lat, lon=o.lon); b = o.lat_bnds.values; "
             "print('meet' if (b[1:, 0] == b[:-1, 1]).all() and (o.lon_bnds.values[1:, 0] == "
             "o.lon_bnds.values[:-1, 1]).all() else 'apart')\"",
         "meet"}}},
      {"a box between centres names the grid's spacing and the nearest centres",
       {"--data", f.turin, "--box", "tiny=44.99,44.985,7.01,7.005", "--dry-run"},
       1,
       {},
       {"--box tiny: the box holds no cell centre: the data's grid has a centre every 0.0416667 degrees of latitude "
        "and 0.0416667 of longitude, and the box reaches no row (the nearest lie at latitudes 44.979166666666664) "
        "and no column (the nearest lie at longitudes 7.020833333333333); widen it to reach one\n"}},
      {"regions partly outside a regional grid say how much; wholly outside, they are regions without land",
       {"--data", f.turin, "--box", "half=45.5,44.5,8,7", "--polygons", f.basins, "--box", "away=50,49,8,7", "--ar6",
        "NAU", "--point", "far=30,7", "--years", "1901", "--format", "csv"},
       0,
       {"half: 288 cells defined, 288 saved\n", "Rio Ebro: 64 cells defined, 64 saved\n",
        "Dora (west): 144 cells defined, 144 saved\n", "away: 0 cells defined, 0 saved\n",
        "NAU: 0 cells defined, 0 saved\n",
        "far: 0 cells defined, 0 saved (outside the data's grid, and no cell with a value in 1901 within 111.2 km of "
        "the "
        "point)\n"},
       {"warning: region half: 50% of the box lies outside the data's grid; its files hold the part inside\n",
        "warning: region Dora (west): 75% of the polygon lies outside the data's grid",
        "warning: region away has no cell: the box lies outside the data's grid; written without values: away.csv "
        "(header only)\n",
        "warning: region NAU has no cell: the polygon lies outside the data's grid"},
       {{"manifest.json", "\"name\": \"half\",\n      \"file_stem\": \"half\","},
        {"manifest.json", "\"outside_share\": 0.5,"},
        {"Rio_Ebro.csv", "lon,lat,year,month,value\n"},
        {"Dora_west.csv", "lon,lat,year,month,value\n"}}},
      {"numbers as names, from the property --name-field names",
       {"--data", f.turin, "--polygons", f.basins, "--name-field", "id", "--dry-run"},
       0,
       {"17: polygon, feature 1 of " + f.basins + ": ", "18: polygon, feature 2 of " + f.basins + ": "}},
      {"a variable stored (lon, lat, time), chunked",
       {"--data", f.lonlat, "--box", "b=48,43,10,5", "--format", "tsf"},
       0,
       {"b: 100 cells defined, 100 saved\n"},
       {},
       {{"b.TSF", "\n 1901  0.23  1.23  2.23  3.23  4.23  5.23  6.23  7.23  8.23  9.23 10.23 11.23\n"}}},
      {"a variable stored (lat, time, lon), contiguous",
       {"--data", f.lonlatClassic, "--box", "b=48,43,10,5", "--format", "tsf"},
       0,
       {"b: 100 cells defined, 100 saved\n"},
       {},
       {{"b.TSF", "\n 1901  0.99  1.99  2.99  3.99  4.99  5.99  6.99  7.99  8.99  9.99 10.99 11.99\n"}}},
      {"a noleap file's netCDF regions keep its calendar, times, units and fill value",
       {"--data", f.noleap, "--box", "b=48,47.5,6,5", "--format", "nc"},
       0,
       {"b: 2 cells defined, 2 saved\n"},
       {},
       {{"$ ncdump -h out/b.nc", "time:units = \"days since 1850-01-01\""},
        {"$ ncdump -h out/b.nc", "time:calendar = \"noleap\""},
        {"$ ncdump -h out/b.nc", "v:_FillValue = -9999.f"},
        {"$ ncdump -v time out/b.nc", "time = 18630, 18661, 18689, 18720,"},
        {"$ ncdump -v time_bnds out/b.nc", "18615, 18646,"}}},
      {"a missing value the file does not declare is warned of, with the option that declares it",
       {"--data", f.undeclared, "--box", "b=48,47.5,6,5", "--format", "mean"},
       0,
       {},
       {"warning: 2 values of " + f.undeclared +
        " are 1e15 or more (the first 1e+30), and no attribute declares them missing; they are kept as values "
        "(--missing 1e+30 declares them missing)\n"},
       {{"b.mean.csv", "1901,4,1000000015047466219876688855040.0000,2\n"}}},
      {"--missing declares it; the values the .TSF shows as ****** are counted",
       {"--data", f.undeclared, "--box", "b=48,47.5,6,5", "--missing", "1e30", "--format", "tsf,mean"},
       0,
       {},
       {"warning: region b: 2 value(s) in 1 cell(s) do not fit the .TSF's six characters: b.TSF shows them as ****** "
        "(NaN and INF as such); cells (lon lat): 5.250 47.750\n"},
       {{"b.mean.csv", "1901,4,,0\n"},
        {"b.TSF", " 1901  0.00  0.10  0.20-99.99  0.40************  0.70"},
        {"manifest.json", "missing 1e+30 (--missing)"}}},
      {"a point whose cells have no value in the span says so",
       {"--data", f.gappy, "--point", "p=45,7", "--years", "1901", "--format", "csv"},
       0,
       {"p: 1 cells defined, 0 saved (no value in 1901 in its cell or any cell within 111.2 km of the point)\n"}},
      {"an AR6 region partly on a 5 x 5 degree grid",
       {"--data", f.med, "--ar6", "MED", "--dry-run"},
       0,
       {"MED: polygon, AR6 region MED (Mediterranean): rows 1-10 (44.75 to 40.25), columns 1-10 (0.25 to 4.75), 100 "
        "cells defined (0 partly covered); 96.7% of the polygon lies outside the data's grid\n"}},
      {"a regions file given as the data file is named as what it is",
       {"--data", f.csv, "--box", "a=1,0,1,0"},
       2,
       {},
       {"the data file " + f.csv +
        " is neither the fixed-width text data file nor a netCDF file: its first line is "
        "'name,north,south,east,west', a line of a CSV file (a regions file goes with --regions)\n"}},
      {"an empty file given as the data file",
       {"--data", f.empty, "--box", "a=1,0,1,0"},
       2,
       {},
       {"the data file " + f.empty + " is empty\n"}},
  };
  const bool haveNcdump = haveTool("/usr/bin/ncdump");
  const bool haveXarray = runShell(std::string(kPython) + " -c 'import xarray, netCDF4' 2>/dev/null").status == 0;
  int row = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string folder = inputTestFolder() + "/row" + std::to_string(++row);
    std::filesystem::create_directories(folder);
    std::vector<std::string> arguments = {"extract", "--out", "out"};
    arguments.insert(arguments.end(), r.arguments.begin(), r.arguments.end());
    const CommandRun run = runCommand(GRIDSIFTER_PROGRAM, arguments, folder);
    EXPECT_EQ(run.exitStatus, r.exitStatus) << run.err;
    for (const std::string& text : r.out) EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
    for (const std::string& text : r.err) EXPECT_NE(run.err.find(text), std::string::npos) << text << "\n" << run.err;
    for (const auto& [file, text] : r.holds) {
      if (file.rfind("$ ", 0) != 0) {
        EXPECT_NE(readFile(folder + "/out/" + file).find(text), std::string::npos) << file << ": " << text;
        continue;
      }
      if ((file.find("ncdump") != std::string::npos && !haveNcdump) ||
          (file.find("xarray") != std::string::npos && !haveXarray))
        continue;
      const ShellRun shown = runShell("cd '" + folder + "' && " + file.substr(2) + " 2>&1");
      EXPECT_NE(shown.out.find(text), std::string::npos) << file << ": " << text << "\n" << shown.out;
    }
    for (const std::string& file : r.absent) EXPECT_FALSE(fileExists(folder + "/out/" + file)) << file;
  }
}

}  // namespace
