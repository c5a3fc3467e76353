/*
 * Builds synthetic regions for tests and reads written netCDF files back. syntheticLand and
 * syntheticValue derive land and monthly values from a cell's row, column and month alone, so
 * makeRegion and expectedValue reproduce the same numbers from the same inputs. makeRegion lays
 * out a box's cells and stores the land cells' series in one shared vector. readValues and
 * readDoubles open a file, read one variable whole and close it.
 */
#include "netcdf_fixture.h"

#include "grid/data_file_layout.h"
#include "grid/grid_centres.h"

#include <netcdf.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

bool syntheticLand(int32_t row, int32_t column) {
  // Bands and blocks, with land both sides of the 180-degree meridian and some sea cells in between.
  const bool band = (row / 7 + column / 11) % 3 != 0;
  // Row 7, column 0 gives band 1, and 217 % 13 is 9, so that cell is land.
  const bool sea = (row * 31 + column * 17) % 13 == 0;
  return band && !sea;
}

float syntheticValue(int32_t row, int32_t column, int32_t year, int32_t month) {
  // k counts months from January 1901. Row 1, column 1 in January 1901 gives k 0; 10 % 97 is not
  // 0, so it is not missing, and h is 202 - 1200, which gives -9.98.
  const int32_t k = (year - 1901) * 12 + month - 1;
  if ((row * 7 + column * 3 + k * 5) % 97 == 0) return -99.99f;        // a missing month
  const int32_t h = (row * 131 + column * 71 + k * 37) % 2401 - 1200;  // -12.00 .. 12.00
  return static_cast<float>(h) / 100.0f;
}

SyntheticRegion makeRegion(const std::string& name, const Box& box, int32_t firstYear, int32_t yearCount,
                           bool asFloats) {
  SyntheticRegion s;
  RegionData& r = s.region;
  r.name = name;
  r.yrmin = firstYear;
  r.yearCount = yearCount;
  r.rowCount = box.rowCount;
  r.colCount1 = box.colCount1;
  r.colCount2 = box.colCount2;
  // A second run of columns exists only when the box wraps across the 180-degree meridian.
  r.crossesDateLine = box.colCount2 > 0;
  r.grid = kDataFileGrid;
  // Built once and shared by every region, so r.centres still points at live data after this
  // returns.
  static const GridCentres centres = regularCentres(kDataFileGrid);
  r.centres = &centres;
  const bool point = box.rowCount == 1 && box.colCount1 + box.colCount2 == 1;
  // Rows and columns are 1-based half-degree steps: row 1 has north 90, and colFirst1 1 with
  // colCount1 4 gives west -180 and east -178.
  const double north = 90.0 - 0.5 * (box.rowFirst - 1);
  const double south = north - 0.5 * box.rowCount;
  const double west = -180.0 + 0.5 * ((r.crossesDateLine ? box.colFirst2 : box.colFirst1) - 1);
  const double east = -180.0 + 0.5 * (box.colFirst1 - 1 + box.colCount1);
  if (point) {
    r.kind = "point";
    r.choosesCell = true;
    r.marker = LonLat{west + 0.2, north - 0.1};
    r.netcdfAttributes = {
        {"region_point_lat", north - 0.1}, {"region_point_lon", west + 0.2}, {"region_point_distance_km", 17.5}};
  } else {
    r.kind = "box";
    r.netcdfAttributes = {
        {"region_north", north}, {"region_south", south}, {"region_west", west}, {"region_east", east}};
  }
  for (int32_t i = 0; i < box.rowCount; ++i) {
    const int32_t row = box.rowFirst + i;
    for (int32_t j = 0; j < box.colCount1 + box.colCount2; ++j) {
      // Within each row, cells follow the first run of columns and then the second.
      const int32_t column = j < box.colCount1 ? box.colFirst1 + j : box.colFirst2 + (j - box.colCount1);
      RegionCell cell;
      cell.row = row;
      cell.column = column;
      cell.land = syntheticLand(row, column);
      r.cells.push_back(cell);
    }
  }
  int64_t land = 0;
  for (const RegionCell& cell : r.cells) land += cell.land;
  const int64_t months = int64_t{yearCount} * 12;
  if (asFloats)
    s.values = std::make_unique<std::vector<float>>(months * land);
  else
    s.hundredths = std::make_unique<std::vector<int16_t>>(months * land);
  // Only land cells take a slot, and sea cells get no series. Index k * land + slot is
  // month-major, so one cell's months lie land entries apart.
  int64_t slot = 0;
  for (RegionCell& cell : r.cells) {
    if (!cell.land) continue;
    for (int64_t k = 0; k < months; ++k) {
      float v = syntheticValue(cell.row, cell.column, firstYear + static_cast<int32_t>(k / 12),
                               static_cast<int32_t>(k % 12) + 1);
      if (asFloats) {
        // Values the data file may hold that are no hundredths: a NaN and more decimals.
        if ((cell.row + cell.column + k) % 50 == 0) v = std::numeric_limits<float>::quiet_NaN();
        if ((cell.row + cell.column + k) % 50 == 1) v = 1.0f / 3.0f;
        (*s.values)[k * land + slot] = v;
      } else {
        (*s.hundredths)[k * land + slot] = static_cast<int16_t>(std::lround(v * 100.0f));
      }
    }
    // Each series starts at its cell's slot and steps by land to reach the next month.
    cell.series = asFloats ? CellSeries{nullptr, s.values->data() + slot, land}
                           : CellSeries{s.hundredths->data() + slot, nullptr, land};
    ++slot;
  }
  return s;
}

std::vector<float> readValues(const std::string& path, std::string& error) {
  int id = -1, var = -1;
  int status = nc_open(path.c_str(), NC_NOWRITE, &id);
  if (status == NC_NOERR) status = nc_inq_varid(id, "scpdsi", &var);
  std::vector<float> values;
  if (status == NC_NOERR) {
    int dims[3];
    status = nc_inq_vardimid(id, var, dims);
    // The product is taken over three dimensions, which is all that dims holds.
    size_t total = 1;
    for (int d = 0; d < 3 && status == NC_NOERR; ++d) {
      size_t length = 0;
      status = nc_inq_dimlen(id, dims[d], &length);
      total *= length;
    }
    if (status == NC_NOERR) {
      values.resize(total);
      status = nc_get_var_float(id, var, values.data());
    }
  }
  // id is still -1 when nc_open failed, so nothing is closed then.
  if (id >= 0) nc_close(id);
  // On any failure the caller gets an empty vector and the library's message.
  if (status != NC_NOERR) {
    error = nc_strerror(status);
    values.clear();
  }
  return values;
}

std::vector<double> readDoubles(const std::string& path, const char* name) {
  int id = -1, var = -1, dim = -1;
  size_t length = 0;
  std::vector<double> values;
  if (nc_open(path.c_str(), NC_NOWRITE, &id) != NC_NOERR) return values;
  // dim holds a single id, so only a one-dimension variable fits. Any failure returns an empty
  // vector and gives no message.
  if (nc_inq_varid(id, name, &var) == NC_NOERR && nc_inq_vardimid(id, var, &dim) == NC_NOERR &&
      nc_inq_dimlen(id, dim, &length) == NC_NOERR) {
    values.resize(length);
    if (nc_get_var_double(id, var, values.data()) != NC_NOERR) values.clear();
  }
  nc_close(id);
  return values;
}

float expectedValue(const RegionData& region, size_t index, int64_t k) {
  const RegionCell& cell = region.cells[index];
  // A sea cell is expected to hold fill in every month.
  return cell.land ? static_cast<float>(seriesValue(cell.series, k)) : -99.99f;
}

RunInfo fixedRunInfo() {
  return {"1.1.0", "gridsifter extract --format nc regions.txt", "scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new", 2165339520,
          "2026-12-17T05:30:00Z"};
}
