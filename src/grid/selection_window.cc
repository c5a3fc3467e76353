#include "grid/selection_window.h"

#include <algorithm>

namespace {

// A range whose first index no grid line matched starts beyond the grid; a last index that matched
// nothing stays 0. Counts never go negative, so an unmatched bound gives an empty range and the
// reader never addresses row 0 or column 0.
int32_t rangeCount(int32_t first, int32_t last) { return std::max(0, last - first + 1); }

void findRows(const AreaSelection& area, const GridAxes& axes, SelectionWindow& w) {
  const float latMax = area.latMax;
  const float latMin = area.latMin;
  const float* lat = axes.lat;
  const int32_t rows = axes.rows;
  for (int j = 1; j < rows; ++j) {
    const float upper = lat[j];
    const float lower = lat[j + 1];
    // The top edge drops a row whose centre it meets, the bottom edge keeps it.
    if (lower < latMax && latMax <= upper) w.rowFirst = j + 1;
    if (lower < latMin && latMin <= upper) w.rowLast = j;
  }
  if (latMin <= lat[rows]) w.rowLast = rows;
  if (latMax >= lat[1]) w.rowFirst = 1;
  if (w.rowFirst == 0) w.rowFirst = rows + 1;
  w.rowCount = rangeCount(w.rowFirst, w.rowLast);
}

// Intervals between neighbouring centres are closed, so a bound on an inner centre matches two pairs
// and the later one decides: the first column lies strictly east of lonMin, the last column at or
// west of lonMax.
void scanColumns(const float* lon, int32_t columns, float lonMin, float lonMax, int32_t& first, int32_t& last) {
  for (int k = 1; k < columns; ++k) {
    const float left = lon[k];
    const float right = lon[k + 1];
    if (left <= lonMin && lonMin <= right) first = k + 1;
    if (left <= lonMax && lonMax <= right) last = k;
  }
}

void findColumnsOrdinary(const AreaSelection& area, const GridAxes& axes, SelectionWindow& w) {
  const float lonMin = area.lonMin;
  const float lonMax = area.lonMax;
  const float* lon = axes.lon;
  const int32_t columns = axes.columns;
  scanColumns(lon, columns, lonMin, lonMax, w.colFirst, w.colLast);
  if (lonMin <= lon[1]) w.colFirst = 1;
  if (lonMax >= lon[columns]) w.colLast = columns;
  if (w.colFirst == 0) w.colFirst = columns + 1;
  w.colCount1 = rangeCount(w.colFirst, w.colLast);
  w.colFirst2 = 0;
  w.colLast2 = 0;
  w.colCount2 = 0;
}

// Segment 1 runs east from the grid's west edge (the 180-degree meridian) to lonMax, segment 2 from
// lonMin east to the grid's east edge; no rule widens either segment to the grid's edge.
void findColumnsAcrossDateLine(const AreaSelection& area, const GridAxes& axes, SelectionWindow& w) {
  const float lonMin = area.lonMin;
  const float lonMax = area.lonMax;
  const float* lon = axes.lon;
  const int32_t columns = axes.columns;
  w.colFirst = 1;
  w.colLast2 = columns;
  scanColumns(lon, columns, lonMin, lonMax, w.colFirst2, w.colLast);
  if (w.colFirst2 == 0) {
    // lonMin lies outside the centres: west of them every column is east of it, east of them none is.
    w.colFirst2 = lonMin < lon[1] ? 1 : columns + 1;
  }
  w.colCount1 = rangeCount(w.colFirst, w.colLast);
  w.colCount2 = rangeCount(w.colFirst2, w.colLast2);
}

}  // namespace

// Every centre of the data file's grid is a multiple of 0.25 and held exactly, so the comparisons of
// the window need no tolerance.
void fillGridAxes(const Grid& grid, float* lonCentres, float* latCentres) {
  for (int32_t c = 1; c <= grid.columns; ++c) lonCentres[c] = static_cast<float>(cellLon(grid, c));
  for (int32_t r = 1; r <= grid.rows; ++r) latCentres[r] = static_cast<float>(cellLat(grid, r));
}

SelectionWindow selectionWindowFor(const AreaSelection& area, const GridAxes& axes) {
  SelectionWindow w;
  findRows(area, axes, w);
  // A bound that is not a number makes this comparison false, so it never selects the date-line case.
  w.crossesDateLine = area.lonMin > area.lonMax;
  if (w.crossesDateLine) {
    findColumnsAcrossDateLine(area, axes, w);
  } else {
    findColumnsOrdinary(area, axes, w);
  }
  return w;
}

int32_t windowCells(const SelectionWindow& w) {
  return w.rowCount * (w.colCount1 + (w.crossesDateLine ? w.colCount2 : 0));
}
