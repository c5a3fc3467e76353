/*
 * Builds the netCDF files and the expected values that the reader's tests compare against.
 * writeSmallFile turns a SmallFile description into a real file through the netCDF C library, and
 * gridFile, monthlyDays and evenAxis fill in the common (time, lat, lon) layout. sampleNetcdfFile
 * runs the sample generator at most once per layout and year count, inside a folder shared by the
 * whole test program. TestStore, through storeOf, acts as the reader's callback store and counts
 * its calls per cell. storedValue, unpackedValue, textHundredths and rowsRequest then give what a
 * test expects to find or what it asks for.
 */
#include "netcdf_input_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "grid/data_file_layout.h"
#include "support/temp_path.h"

namespace fs = std::filesystem;

// writeSmallFile picks the put call by `type` alone, so text attributes carry NC_CHAR and no
// numbers, and number attributes leave the text empty.
SmallAttribute text(const std::string& name, const std::string& value) { return {name, value, NC_CHAR, {}}; }
SmallAttribute number(const std::string& name, nc_type type, std::vector<double> values) {
  return {name, "", type, std::move(values)};
}

bool writeSmallFile(const std::string& path, const SmallFile& file, std::string& error) {
  int id = -1;
  int status = NC_NOERR;
  // Only the first failing status and its message are kept. Later calls still run, but their
  // errors are dropped, and every check after that returns false, including the final one at
  // close.
  const auto check = [&](int s, const std::string& what) {
    if (s != NC_NOERR && status == NC_NOERR) {
      status = s;
      error = what + ": " + nc_strerror(s);
    }
    return status == NC_NOERR;
  };
  // There is no id to clean up when the create fails, so this returns at once. NC_CLOBBER replaces
  // a file already at `path`.
  if (!check(nc_create(path.c_str(), file.format | NC_CLOBBER, &id), "create")) return false;
  std::map<std::string, int> dims;
  for (const auto& [name, length] : file.dims) {
    int dim = -1;
    check(nc_def_dim(id, name.c_str(), length, &dim), "dimension " + name);
    dims[name] = dim;
  }
  std::vector<int> vars;
  for (const SmallVariable& v : file.vars) {
    std::vector<int> ids;
    // A variable that names a dimension missing from file.dims makes dims.at throw
    // std::out_of_range.
    for (const std::string& d : v.dims) ids.push_back(dims.at(d));
    int var = -1;
    check(nc_def_var(id, v.name.c_str(), v.type, static_cast<int>(ids.size()), ids.data(), &var), "variable " + v.name);
    if (!v.chunks.empty()) check(nc_def_var_chunking(id, var, NC_CHUNKED, v.chunks.data()), "chunks of " + v.name);
    // The arguments turn shuffle on, turn deflate on and give the level. Like chunking, this
    // applies only to netCDF-4 files.
    if (v.deflate > 0) check(nc_def_var_deflate(id, var, 1, 1, v.deflate), "deflate of " + v.name);
    for (const SmallAttribute& a : v.attributes) {
      if (a.type == NC_CHAR)
        check(nc_put_att_text(id, var, a.name.c_str(), a.text.size(), a.text.data()), "attribute " + a.name);
      else
        check(nc_put_att_double(id, var, a.name.c_str(), a.type, a.numbers.size(), a.numbers.data()),
              "attribute " + a.name);
    }
    vars.push_back(var);
  }
  // Leaving define mode has to come before any values are written. Variables without values are
  // skipped below, so they keep the library's fill.
  check(nc_enddef(id), "enddef");
  for (size_t i = 0; i < file.vars.size(); ++i) {
    const SmallVariable& v = file.vars[i];
    if (v.values.empty()) continue;
    std::vector<size_t> start(v.dims.size(), 0), count;
    // Counts follow the variable's own dimension order. NC_UNLIMITED is 0, so a dimension declared
    // with length 0 is unlimited and gets its length from the values.
    for (const std::string& d : v.dims)
      for (const auto& [name, length] : file.dims)
        if (name == d) count.push_back(length);
    // An unlimited dimension is as long as the values make it.
    size_t fixed = 1;
    // Only the first dimension can be unlimited here. For example, 48 values over a 2 x 2 grid
    // give fixed = 4 and a time length of 12.
    for (size_t c = 1; c < count.size(); ++c) fixed *= count[c];
    if (!count.empty() && count[0] == NC_UNLIMITED) count[0] = v.values.size() / fixed;
    check(nc_put_vara_double(id, vars[i], start.data(), count.data(), v.values.data()), "values of " + v.name);
  }
  // The file is closed even after an earlier failure, but its status is reported only if nothing
  // failed before it.
  const int closed = nc_close(id);
  return check(closed, "close");
}

std::vector<double> monthlyDays(int count) {
  // Days from 1900-01-01 to the 15th of each month from January 1901.
  std::vector<double> days;
  // 1900 has 365 days because it is not a leap year (divisible by 100 but not by 400). So k = 0
  // gives day 379 (15 January 1901), and k = 1 gives 365 + 31 + 14 = 410.
  int day = 365;
  for (int k = 0; k < count; ++k) {
    const int year = 1901 + k / 12, month = k % 12 + 1;
    static constexpr int kLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    days.push_back(day + 14);
    day += kLength[month - 1] + (month == 2 && leap ? 1 : 0);
  }
  return days;
}

std::vector<double> evenAxis(double first, double step, int count) {
  std::vector<double> values;
  for (int i = 0; i < count; ++i) values.push_back(first + step * i);
  return values;
}

SmallFile gridFile(const std::vector<double>& lats, const std::vector<double>& lons, const std::vector<double>& times,
                   nc_type type, const std::string& timeUnits) {
  SmallFile file;
  file.dims = {{"time", times.size()}, {"lat", lats.size()}, {"lon", lons.size()}};
  file.vars.push_back({"time", NC_DOUBLE, {"time"}, {text("units", timeUnits)}, times, {}, 0});
  file.vars.push_back({"lat", NC_DOUBLE, {"lat"}, {text("units", "degrees_north")}, lats, {}, 0});
  file.vars.push_back({"lon", NC_DOUBLE, {"lon"}, {text("units", "degrees_east")}, lons, {}, 0});
  SmallVariable v{"v", type, {"time", "lat", "lon"}, {}, {}, {}, 0};
  for (size_t k = 0; k < times.size(); ++k)
    for (size_t i = 0; i < lats.size(); ++i)
      for (size_t j = 0; j < lons.size(); ++j) v.values.push_back(static_cast<double>(k * 10000 + i * 100 + j));
  file.vars.push_back(v);
  return file;
}

std::string inputTestFolder() {
  // The folder is made on the first call, and every later call returns the same path.
  static const std::string folder = makeTempFolder("netcdf-input");
  return folder;
}

std::string sampleNetcdfFile(const std::string& layout, int years) {
  const std::string path = inputTestFolder() + "/" + layout + "-" + std::to_string(years) + ".nc";
  // An existing file is reused, so each layout and year count is generated once. The paths are
  // single-quoted for the shell, and a nonzero exit from the generator yields "".
  if (!fs::exists(path)) {
    const std::string command = "'" + std::string(GRIDSIFTER_NETCDF_SAMPLE_MAKER) + "' '" + path + "' --layout " +
                                layout + " --years " + std::to_string(years) + " >/dev/null";
    if (std::system(command.c_str()) != 0) return "";
  }
  return path;
}

int textHundredths(const std::string& text, int year, int month, int row, int column) {
  // Each year holds 12 x 360 records and each month 360 rows. For example, year 1902, month 2, row
  // 3 is record 4320 + 360 + 2 = 4682. Each column is 6 characters wide.
  const size_t record = static_cast<size_t>((year - 1901) * 4320 + (month - 1) * 360 + (row - 1));
  const char* field = text.data() + record * static_cast<size_t>(kRecordLength) + static_cast<size_t>(column - 1) * 6;
  int value = 0;
  bool negative = false;
  // Any '-' in the field makes the value negative, digits are read in order and every other
  // character is skipped.
  for (int i = 0; i < 6; ++i) {
    if (field[i] == '-') negative = true;
    if (field[i] >= '0' && field[i] <= '9') value = value * 10 + (field[i] - '0');
  }
  return negative ? -value : value;
}

namespace {
float* seriesOfTestStore(void* opaque, int64_t cell) {
  TestStore& store = *static_cast<TestStore*>(opaque);
  ++store.calls[cell];
  std::vector<float>& series = store.series[cell];
  // The series is filled only while it is empty, so the vector is never reassigned after that and
  // the pointer handed out stays valid for later calls.
  if (series.empty()) series.assign(static_cast<size_t>(store.months), -99.99f);
  return series.data();
}
}  // namespace

// The store is passed as the opaque pointer, so it must outlive every use of the returned
// NcSeriesStore.
NcSeriesStore storeOf(TestStore& store) { return {seriesOfTestStore, &store}; }

float storedValue(const TestStore& store, int64_t cell, int64_t k) {
  const auto found = store.series.find(cell);
  return found == store.series.end() ? -99.99f : found->second[static_cast<size_t>(k)];
}

float unpackedValue(const NcSource& source, float stored) {
  // The missing marker is compared exactly. A packed value is computed in double and then rounded
  // to float.
  if (!source.values.keepPacked || stored == -99.99f) return stored;
  return static_cast<float>(static_cast<double>(stored) * source.values.scale + source.values.offset);
}

std::vector<NcRowRequest> rowsRequest(int32_t first, int32_t last, const std::vector<NcColumnRange>& ranges) {
  std::vector<NcRowRequest> request;
  // Every row gets its own copy of the same ranges. When first > last, the request is empty.
  for (int32_t row = first; row <= last; ++row) request.push_back({row, ranges});
  return request;
}
