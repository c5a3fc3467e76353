// The latitude/longitude grid of a netCDF file in the engine's terms, and the way back to the file's
// own indices. Pure: works on coordinate values a caller has read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "grid/grid_centres.h"

// Rows 1..rows from north to south, columns 1..columns from west to east.
struct NcGrid {
  int32_t rows = 0, columns = 0;
  double northLat = 0, dLat = 0;  // centre of row 1, spacing (> 0) southwards
  double westLon = 0, dLon = 0;   // centre of column 1, spacing (> 0) eastwards
  bool global = false;            // the columns go round the globe: column `columns` is followed by column 1
};

// Where engine rows and columns lie in the file.
struct NcGridMap {
  bool rowsFlipped = false;     // the file's latitudes run south to north
  bool columnsFlipped = false;  // the file's longitudes run east to west
  int32_t columnShift = 0;      // engine column c is the file's (c - 1 + columnShift) mod columns-th
                                // column counted from its westernmost one (0-based)
};

// The file's 0-based latitude index of engine row `row` (1..rows).
inline int64_t fileRowOf(const NcGrid& grid, const NcGridMap& map, int64_t row) {
  return map.rowsFlipped ? grid.rows - row : row - 1;
}
// The file's 0-based longitude index of engine column `column` (1..columns).
inline int64_t fileColumnOf(const NcGrid& grid, const NcGridMap& map, int64_t column) {
  const int64_t fromWest = (column - 1 + map.columnShift) % grid.columns;
  return map.columnsFlipped ? grid.columns - 1 - fromWest : fromWest;
}

// The grid of latitude values lats[0..latCount) and longitude values lons[0..lonCount), as the file
// gives them (any order of rows; longitudes in any range, a global axis may wrap round within the
// file: 180.25 .. 359.75, 0.25 .. 179.75). An axis of a single value takes its spacing from
// `latStep`/`lonStep` (from the cells' bounds; 0 when the file has none). Spacing must be even within
// 1e-4 of a step (plus the rounding of single-precision coordinates).
//
// A grid is global when columns * dLon is 360 degrees; its column 1 is then the first centre at or
// east of -180 (0.25 .. 359.75 becomes -179.75 .. 179.75). A regional grid keeps its columns in their
// order, its western edge moved by whole turns into -180 .. 180; one across the 180-degree meridian
// thus goes on past 180 (170.25 .. 189.75), so that longitudes always increase eastwards.
//
// `note` says what was turned round or moved, for the description of the decoding ("" when nothing
// was). On failure `error` names `fileName` and the axis.
bool makeNcGrid(const double* lats, size_t latCount, double latStep, const double* lons, size_t lonCount,
                double lonStep, const std::string& fileName, NcGrid& grid, NcGridMap& map, std::string& note,
                std::string& error);

// The centres of `grid`'s rows and columns in the engine's order as the file gives them, longitudes
// moved by whole turns into the grid's range (which keeps them exact), and the edges between cells:
// the file's cell bounds (`latBounds`, `lonBounds`: two per coordinate value in the file's order,
// empty when it has none) where every cell's bounds hold its centre and neighbours' bounds meet, else
// halfway between the centres.
void ncGridCentres(const NcGrid& grid, const NcGridMap& map, const double* lats, const double* lons,
                   const std::vector<double>& latBounds, const std::vector<double>& lonBounds, GridCentres& out);
