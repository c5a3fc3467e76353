// A regular latitude-longitude grid as the engine sees it: rows from north to south, columns from west
// to east, and the centre of every cell. The text data file's 720 x 360 grid is one value of it; a
// netCDF file may bring any other.
#pragma once

#include <cstdint>

struct Grid {
  int32_t columns = 0;
  int32_t rows = 0;
  double westLon = 0;   // centre of column 1
  double dLon = 0;      // spacing of the columns eastwards, > 0
  double northLat = 0;  // centre of row 1
  double dLat = 0;      // spacing of the rows southwards, > 0
  bool global = false;  // the columns go round the whole globe: column `columns` neighbours column 1
};

// The centre of column `column` and of row `row` (both from 1).
constexpr double cellLon(const Grid& grid, int32_t column) { return grid.westLon + grid.dLon * (column - 1); }
constexpr double cellLat(const Grid& grid, int32_t row) { return grid.northLat - grid.dLat * (row - 1); }
