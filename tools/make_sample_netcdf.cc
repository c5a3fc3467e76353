// Writes the synthetic sample grid of make_sample_data as a netCDF file, in the layouts the netCDF
// releases of drought indices come in, for trying and benchmarking the netCDF reader.
//
//   make_sample_netcdf OUTPUT_PATH --layout NAME [--years N] [--seed S]   (N = 1..300, default 124)
//
// The values are those of the text sample of the same seed: land cells hold its hundredths h as the
// float h / 100.0f (or packed so that they unpack to it), sea cells the layout's missing value. The
// years go on past the text file's 2016 (the default 124 years end in 2024), and the months of a
// shorter file are the first months of a longer one. Layouts:
//   index    scpdsi(time, latitude, longitude), rows north to south, longitudes -180..180, float with
//            _FillValue, days since 1900-01-01 (the 16th of each month), netCDF-4, deflate, a chunk a month
//   spei     spei(time, lat, lon), rows south to north, missing_value 1e30 and some sea cells NaN, no
//            _FillValue, days since 1900-1-1 (mid-month), calendar standard, netCDF-4, deflate, chunks
//            of all months of a 12 x 12 tile
//   classic  scpdsi, 64-bit offset format, time unlimited, hours since 1901-01-01 00:00:00 (the start
//            of each month), the library's default fill declared
//   packed   short values = h - 50 with scale_factor 0.01 and add_offset 0.5 (doubles), _FillValue
//            -32767, valid_range -1300..1300 (some sea cells hold 32000, outside it), the last day of
//            each month in proleptic_gregorian days, netCDF-4 classic model, chunks of 12 x 90 x 180
//   lon360   longitudes 0.25..359.75, netCDF-4 contiguous and uncompressed
//   coarse   a 2.5-degree grid (144 x 72): each cell holds the value of the 0.5-degree cell at its
//            centre (the middle of its 5 x 5), picked rather than averaged so its values stay those of
//            the text sample; chunks of 120 months x 36 x 72
//   noleap   as index, calendar noleap, days since 1850-01-01 (mid-month)
//   360_day  as index, calendar 360_day, days since 1901-01-01 (the 15th)
// Memory: the hundredths of all land cells and months (216 MB for 124 years) and one band of chunks.

#include <netcdf.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "grid/data_file_layout.h"
#include "number_argument.h"
#include "sample_grid.h"

namespace {

const char* const kProgram = "make_sample_netcdf";
constexpr int kMaxYears = 300;
constexpr int kDefaultYears = 124;

enum class Fill { Declared, MissingAndNan, Packed, LibraryDefault };
enum class Day { Start, Sixteenth, Fifteenth, Middle, End };
enum class Calendar { Gregorian, Noleap, Day360 };

struct Layout {
  const char* name;
  const char* variable;
  const char* latName;
  const char* lonName;
  int format;  // nc_create mode
  bool northFirst;
  double westLon;  // the file's first longitude
  int coarsen;     // fine cells per side of a file cell
  Fill fill;
  const char* timeUnits;
  const char* calendar;  // nullptr: no attribute
  Calendar days;
  int refYear;
  double unitDays;  // days of one unit of timeUnits
  Day day;
  bool unlimitedTime;
  size_t chunk[3];  // time (0: all months), lat, lon; all 0: contiguous
  int deflate;
  bool fullAttributes;  // standard_name and axis on the coordinates, not only units
};

constexpr Layout kLayouts[] = {
    {"index",
     "scpdsi",
     "latitude",
     "longitude",
     NC_NETCDF4,
     true,
     -179.75,
     1,
     Fill::Declared,
     "days since 1900-01-01",
     "gregorian",
     Calendar::Gregorian,
     1900,
     1,
     Day::Sixteenth,
     false,
     {1, 360, 720},
     1,
     true},
    {"spei",
     "spei",
     "lat",
     "lon",
     NC_NETCDF4,
     false,
     -179.75,
     1,
     Fill::MissingAndNan,
     "days since 1900-1-1",
     "standard",
     Calendar::Gregorian,
     1900,
     1,
     Day::Middle,
     false,
     {0, 12, 12},
     1,
     false},
    {"classic",
     "scpdsi",
     "lat",
     "lon",
     NC_64BIT_OFFSET,
     true,
     -179.75,
     1,
     Fill::LibraryDefault,
     "hours since 1901-01-01 00:00:00",
     nullptr,
     Calendar::Gregorian,
     1901,
     1.0 / 24,
     Day::Start,
     true,
     {0, 0, 0},
     0,
     true},
    {"packed",
     "scpdsi",
     "lat",
     "lon",
     NC_NETCDF4 | NC_CLASSIC_MODEL,
     true,
     -179.75,
     1,
     Fill::Packed,
     "days since 1901-01-01",
     "proleptic_gregorian",
     Calendar::Gregorian,
     1901,
     1,
     Day::End,
     false,
     {12, 90, 180},
     1,
     true},
    {"lon360",
     "scpdsi",
     "lat",
     "lon",
     NC_NETCDF4,
     true,
     0.25,
     1,
     Fill::Declared,
     "days since 1900-01-01 00:00:00",
     "standard",
     Calendar::Gregorian,
     1900,
     1,
     Day::Middle,
     false,
     {0, 0, 0},
     0,
     true},
    {"coarse",
     "scpdsi",
     "lat",
     "lon",
     NC_NETCDF4,
     true,
     -178.75,
     5,
     Fill::Declared,
     "days since 1901-01-01",
     "standard",
     Calendar::Gregorian,
     1901,
     1,
     Day::Fifteenth,
     false,
     {120, 36, 72},
     1,
     true},
    {"noleap",
     "scpdsi",
     "lat",
     "lon",
     NC_NETCDF4,
     true,
     -179.75,
     1,
     Fill::Declared,
     "days since 1850-01-01",
     "noleap",
     Calendar::Noleap,
     1850,
     1,
     Day::Middle,
     false,
     {1, 360, 720},
     1,
     true},
    {"360_day",
     "scpdsi",
     "lat",
     "lon",
     NC_NETCDF4,
     true,
     -179.75,
     1,
     Fill::Declared,
     "days since 1901-01-01",
     "360_day",
     Calendar::Day360,
     1901,
     1,
     Day::Fifteenth,
     false,
     {1, 360, 720},
     1,
     true},
};

constexpr float kFill = -99999.0f;
constexpr float kSpeiMissing = 1e30f;
constexpr int16_t kPackedFill = -32767;
constexpr int16_t kPackedOutOfRange = 32000;
constexpr int kPackedShift = 50;  // hundredths of add_offset 0.5

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t civilDays(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Days from the first of January of `refYear` to the first of month m of year y, and that month's length.
void monthStart(Calendar calendar, int refYear, int y, int m, double& start, double& length) {
  switch (calendar) {
    case Calendar::Gregorian: {
      start = static_cast<double>(civilDays(y, m, 1) - civilDays(refYear, 1, 1));
      length = static_cast<double>((m == 12 ? civilDays(y + 1, 1, 1) : civilDays(y, m + 1, 1)) - civilDays(y, m, 1));
      return;
    }
    case Calendar::Noleap: {
      int before = 0;
      for (int i = 1; i < m; ++i) before += kMonthDays[i - 1];
      start = 365.0 * (y - refYear) + before;
      length = kMonthDays[m - 1];
      return;
    }
    case Calendar::Day360:
      start = 360.0 * (y - refYear) + 30.0 * (m - 1);
      length = 30;
      return;
  }
}

double timeValue(const Layout& layout, int y, int m) {
  double start = 0, length = 0;
  monthStart(layout.days, layout.refYear, y, m, start, length);
  double days = start;
  switch (layout.day) {
    case Day::Start:
      break;
    case Day::Sixteenth:
      days += 15;
      break;
    case Day::Fifteenth:
      days += 14;
      break;
    case Day::Middle:
      days += length / 2;
      break;
    case Day::End:
      days += length - 1;
      break;
  }
  return days / layout.unitDays;
}

struct Writer {
  int id = -1;
  const char* path;
  bool ok(int status) {
    if (status == NC_NOERR) return true;
    std::fprintf(stderr, "%s: cannot write %s: %s\n", kProgram, path, nc_strerror(status));
    return false;
  }
  bool text(int var, const char* name, const char* value) {
    return ok(nc_put_att_text(id, var, name, std::strlen(value), value));
  }
};

int usage(const char* why) {
  std::fprintf(stderr,
               "%s: %s\nusage: %s OUTPUT_PATH --layout NAME [--years N] [--seed S]  (N = 1..%d, default %d)\n"
               "layouts:",
               kProgram, why, kProgram, kMaxYears, kDefaultYears);
  for (const Layout& layout : kLayouts) std::fprintf(stderr, " %s", layout.name);
  std::fprintf(stderr, "\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = nullptr;
  const Layout* layout = nullptr;
  int years = kDefaultYears;
  uint64_t seed = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--years" || arg == "--seed" || arg == "--layout") {
      if (i + 1 == argc) return usage("missing value after an option");
      const char* value = argv[++i];
      if (arg == "--layout") {
        for (const Layout& l : kLayouts)
          if (std::string_view(value) == l.name) layout = &l;
        if (layout == nullptr) return usage("unknown layout");
      } else if (arg == "--years" ? !parseNumber(value, years) || years < 1 || years > kMaxYears
                                  : !parseNumber(value, seed)) {
        return usage("bad option value");
      }
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      return usage("unknown option");
    } else if (path == nullptr) {
      path = argv[i];
    } else {
      return usage("more than one output path");
    }
  }
  if (path == nullptr) return usage("no output path");
  if (layout == nullptr) return usage("no --layout");
  const Layout& L = *layout;

  // Every month's values first: chunks of whole series need all months of their cells at once.
  sample::Grid grid = sample::makeGrid(seed);
  const size_t landCount = grid.land.size();
  const size_t months = static_cast<size_t>(years) * kMonthsPerYear;
  std::vector<int16_t> hundredths(months * landCount);
  for (size_t k = 0; k < months; ++k) sample::nextMonth(grid, hundredths.data() + k * landCount);
  std::vector<int32_t> landIndex(static_cast<size_t>(kGridRows * kGridColumns), -1);
  for (size_t i = 0; i < landCount; ++i) landIndex[static_cast<size_t>(grid.land[i])] = static_cast<int32_t>(i);

  const size_t rows = static_cast<size_t>(kGridRows / L.coarsen);
  const size_t columns = static_cast<size_t>(kGridColumns / L.coarsen);
  const double step = 0.5 * L.coarsen;
  // The fine cell a file cell takes its value from.
  const auto fineRow = [&](size_t i) {
    const size_t fromNorth = L.northFirst ? i : rows - 1 - i;
    return static_cast<int32_t>(fromNorth * static_cast<size_t>(L.coarsen) + static_cast<size_t>(L.coarsen / 2));
  };
  const auto fineColumn = [&](size_t j) {
    const double lon = L.westLon + step * static_cast<double>(j);
    const double fromWest = std::fmod(lon - (-180.0 + step / 2) + 720.0, 360.0) / step;
    return static_cast<int32_t>(std::lround(fromWest)) * L.coarsen + L.coarsen / 2;
  };

  Writer file{-1, path};
  int oldFill = 0;
  // Every value is written: the library need not lay down fill values first.
  if (!file.ok(nc_create(path, L.format | NC_CLOBBER, &file.id)) || !file.ok(nc_set_fill(file.id, NC_NOFILL, &oldFill)))
    return 1;
  int timeDim, latDim, lonDim, timeVar, latVar, lonVar, var;
  const bool netcdf4 = (L.format & NC_NETCDF4) != 0;
  const nc_type type = L.fill == Fill::Packed ? NC_SHORT : NC_FLOAT;
  bool defined =
      file.ok(nc_def_dim(file.id, "time", L.unlimitedTime ? NC_UNLIMITED : months, &timeDim)) &&
      file.ok(nc_def_dim(file.id, L.latName, rows, &latDim)) &&
      file.ok(nc_def_dim(file.id, L.lonName, columns, &lonDim)) &&
      file.ok(nc_def_var(file.id, "time", NC_DOUBLE, 1, &timeDim, &timeVar)) &&
      file.ok(nc_def_var(file.id, L.latName, L.fill == Fill::Packed ? NC_DOUBLE : NC_FLOAT, 1, &latDim, &latVar)) &&
      file.ok(nc_def_var(file.id, L.lonName, NC_FLOAT, 1, &lonDim, &lonVar)) &&
      file.text(timeVar, "units", L.timeUnits) && (!L.calendar || file.text(timeVar, "calendar", L.calendar)) &&
      file.text(latVar, "units", "degrees_north") && file.text(lonVar, "units", "degrees_east");
  if (defined && L.fullAttributes) {
    defined = file.text(timeVar, "standard_name", "time") && file.text(timeVar, "axis", "T") &&
              file.text(latVar, "standard_name", "latitude") && file.text(latVar, "axis", "Y") &&
              file.text(lonVar, "standard_name", "longitude") && file.text(lonVar, "axis", "X");
  }
  const int dims[3] = {timeDim, latDim, lonDim};
  defined = defined && file.ok(nc_def_var(file.id, L.variable, type, 3, dims, &var));
  if (defined && netcdf4) {
    if (L.chunk[1] == 0) {
      defined = file.ok(nc_def_var_chunking(file.id, var, NC_CONTIGUOUS, nullptr));
    } else {
      const size_t chunks[3] = {L.chunk[0] == 0 ? months : std::min(L.chunk[0], months), L.chunk[1], L.chunk[2]};
      defined = file.ok(nc_def_var_chunking(file.id, var, NC_CHUNKED, chunks)) &&
                (L.deflate == 0 || file.ok(nc_def_var_deflate(file.id, var, 1, 1, L.deflate))) &&
                // Every chunk is written whole, once: nothing to keep in a cache.
                file.ok(nc_set_var_chunk_cache(file.id, var, 0, 1, 1.0f));
    }
  }
  if (defined) {
    switch (L.fill) {
      case Fill::Declared:
        defined = file.ok(nc_put_att_float(file.id, var, "_FillValue", NC_FLOAT, 1, &kFill));
        break;
      case Fill::MissingAndNan:
        defined = file.ok(nc_put_att_float(file.id, var, "missing_value", NC_FLOAT, 1, &kSpeiMissing));
        break;
      case Fill::LibraryDefault: {
        const float fill = NC_FILL_FLOAT;
        defined = file.ok(nc_put_att_float(file.id, var, "_FillValue", NC_FLOAT, 1, &fill));
        break;
      }
      case Fill::Packed: {
        const double scale = 0.01, offset = kPackedShift / 100.0;
        const int16_t range[2] = {-1300, 1300};
        defined = file.ok(nc_put_att_short(file.id, var, "_FillValue", NC_SHORT, 1, &kPackedFill)) &&
                  file.ok(nc_put_att_double(file.id, var, "scale_factor", NC_DOUBLE, 1, &scale)) &&
                  file.ok(nc_put_att_double(file.id, var, "add_offset", NC_DOUBLE, 1, &offset)) &&
                  file.ok(nc_put_att_short(file.id, var, "valid_range", NC_SHORT, 2, range));
        break;
      }
    }
  }
  const std::string title =
      std::string("synthetic drought index sample, layout ") + L.name + ", seed " + std::to_string(seed);
  defined = defined && file.text(var, "long_name", "synthetic drought index") && file.text(var, "units", "1") &&
            file.text(NC_GLOBAL, "title", title.c_str()) && file.text(NC_GLOBAL, "Conventions", "CF-1.8") &&
            file.ok(nc_enddef(file.id));

  // The axes.
  std::vector<double> axis(months);
  for (size_t k = 0; k < months; ++k)
    axis[k] = timeValue(L, kFirstDataYear + static_cast<int>(k / 12), static_cast<int>(k % 12) + 1);
  bool written = defined;
  if (written) {
    const size_t start = 0, count = months;
    written = file.ok(nc_put_vara_double(file.id, timeVar, &start, &count, axis.data()));
  }
  axis.resize(rows);
  for (size_t i = 0; i < rows; ++i) {
    const double fromNorth = static_cast<double>(L.northFirst ? i : rows - 1 - i);
    axis[i] = 90.0 - step / 2 - step * fromNorth;
  }
  written = written && file.ok(nc_put_var_double(file.id, latVar, axis.data()));
  axis.resize(columns);
  for (size_t j = 0; j < columns; ++j) axis[j] = L.westLon + step * static_cast<double>(j);
  written = written && file.ok(nc_put_var_double(file.id, lonVar, axis.data()));

  // The values, a band of whole chunks at a time: the chunks' months and rows over all columns.
  const size_t bandMonths = !netcdf4 || L.chunk[1] == 0 ? 1 : L.chunk[0] == 0 ? months : std::min(L.chunk[0], months);
  const size_t bandRows = !netcdf4 || L.chunk[1] == 0 ? rows : L.chunk[1];
  std::vector<float> floats(type == NC_FLOAT ? bandMonths * bandRows * columns : 0);
  std::vector<int16_t> shorts(type == NC_SHORT ? bandMonths * bandRows * columns : 0);
  std::vector<int32_t> cellOf(columns);
  for (size_t j = 0; j < columns; ++j) cellOf[j] = fineColumn(j);
  for (size_t row0 = 0; written && row0 < rows; row0 += bandRows) {
    const size_t nRows = std::min(bandRows, rows - row0);
    for (size_t month0 = 0; written && month0 < months; month0 += bandMonths) {
      const size_t nMonths = std::min(bandMonths, months - month0);
      for (size_t m = 0; m < nMonths; ++m) {
        const size_t k = month0 + m;
        const int16_t* month = hundredths.data() + k * landCount;
        for (size_t i = 0; i < nRows; ++i) {
          const int32_t r = fineRow(row0 + i);
          const size_t at = (m * nRows + i) * columns;
          for (size_t j = 0; j < columns; ++j) {
            const int32_t c = cellOf[j];
            const int32_t land = landIndex[static_cast<size_t>(r * kGridColumns + c)];
            const int h = land >= 0 ? month[land] : 0;
            const bool odd = (static_cast<size_t>(r) * 3 + static_cast<size_t>(c) + k) % 13 == 0;  // some sea cells
            switch (L.fill) {
              case Fill::Declared:
                floats[at + j] = land >= 0 ? static_cast<float>(h) / 100.0f : kFill;
                break;
              case Fill::LibraryDefault:
                floats[at + j] = land >= 0 ? static_cast<float>(h) / 100.0f : NC_FILL_FLOAT;
                break;
              case Fill::MissingAndNan:
                floats[at + j] = land >= 0 ? static_cast<float>(h) / 100.0f
                                 : odd     ? std::numeric_limits<float>::quiet_NaN()
                                           : kSpeiMissing;
                break;
              case Fill::Packed:
                shorts[at + j] = land >= 0 ? static_cast<int16_t>(h - kPackedShift)
                                 : odd     ? kPackedOutOfRange
                                           : kPackedFill;
                break;
            }
          }
        }
      }
      const size_t start[3] = {month0, row0, 0};
      const size_t count[3] = {nMonths, nRows, columns};
      written = type == NC_FLOAT ? file.ok(nc_put_vara_float(file.id, var, start, count, floats.data()))
                                 : file.ok(nc_put_vara_short(file.id, var, start, count, shorts.data()));
    }
  }
  const int closed = nc_close(file.id);
  if (!written || !file.ok(closed)) return 1;
  std::printf("%s: wrote %s: layout %s, %d year%s (%d-%d), %zu x %zu cells, seed %llu\n", kProgram, path, L.name, years,
              years == 1 ? "" : "s", kFirstDataYear, kFirstDataYear + years - 1, columns, rows,
              static_cast<unsigned long long>(seed));
  return 0;
}
