#include "grid/selection_window.h"

#include <algorithm>

#include "driver/run_state.h"

namespace {

// A range whose first index no grid line matched starts beyond the grid; a last index that matched
// nothing stays 0. Counts never go negative, so an unmatched bound gives an empty range and the
// reader never addresses row 0 or column 0.
int32_t rangeCount(int32_t first, int32_t last) { return std::max(0, last - first + 1); }

void findRows(const AreaSelection& area, const GridAxes& axes, SelectionWindow& w) {
  const float latMax = area.latMax;
  const float latMin = area.latMin;
  const float* lat = axes.lat;
  for (int j = 1; j < kGridRows; ++j) {
    const float upper = lat[j];
    const float lower = lat[j + 1];
    // The top edge drops a row whose centre it meets, the bottom edge keeps it.
    if (lower < latMax && latMax <= upper) w.rowFirst = j + 1;
    if (lower < latMin && latMin <= upper) w.rowLast = j;
  }
  if (latMin <= lat[kGridRows]) w.rowLast = kGridRows;
  if (latMax >= lat[1]) w.rowFirst = 1;
  if (w.rowFirst == 0) w.rowFirst = kGridRows + 1;
  w.rowCount = rangeCount(w.rowFirst, w.rowLast);
}

// Intervals between neighbouring centres are closed, so a bound on an inner centre matches two pairs
// and the later one decides: the first column lies strictly east of lonMin, the last column at or
// west of lonMax.
void scanColumns(const float* lon, float lonMin, float lonMax, int32_t& first, int32_t& last) {
  for (int k = 1; k < kGridColumns; ++k) {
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
  scanColumns(lon, lonMin, lonMax, w.colFirst, w.colLast);
  if (lonMin <= lon[1]) w.colFirst = 1;
  if (lonMax >= lon[kGridColumns]) w.colLast = kGridColumns;
  if (w.colFirst == 0) w.colFirst = kGridColumns + 1;
  w.colCount1 = rangeCount(w.colFirst, w.colLast);
  w.colFirst2 = 0;
  w.colLast2 = 0;
  w.colCount2 = 0;
}

// Segment 1 runs east from the 180-degree meridian to lonMax, segment 2 from lonMin east to the
// meridian again; no rule widens either segment to the grid's edge.
void findColumnsAcrossDateLine(const AreaSelection& area, const GridAxes& axes, SelectionWindow& w) {
  const float lonMin = area.lonMin;
  const float lonMax = area.lonMax;
  const float* lon = axes.lon;
  w.colFirst = 1;
  w.colLast2 = kGridColumns;
  scanColumns(lon, lonMin, lonMax, w.colFirst2, w.colLast);
  if (w.colFirst2 == 0) {
    // lonMin lies outside the centres: west of them every column is east of it, east of them none is.
    w.colFirst2 = lonMin < lon[1] ? 1 : kGridColumns + 1;
  }
  w.colCount1 = rangeCount(w.colFirst, w.colLast);
  w.colCount2 = rangeCount(w.colFirst2, w.colLast2);
}

}  // namespace

// Centres are built by repeated exact additions of 0.5; every centre is a multiple of 0.25 and held
// exactly, so the comparisons of the window need no tolerance.
void fillGridAxes(float* lonCentres, float* latCentres) {
  lonCentres[1] = -179.75f;
  for (int i = 2; i <= kGridColumns; ++i) lonCentres[i] = lonCentres[i - 1] + 0.5f;
  latCentres[1] = 89.75f;
  for (int j = 2; j <= kGridRows; ++j) latCentres[j] = latCentres[j - 1] - 0.5f;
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

void computeSelectionWindow(RunState& state) {
  state.span.recordsToSkip = (state.span.yrmin - kFirstDataYear) * kRecordsPerYear;
  state.span.yearCount = state.span.yrmax - state.span.yrmin + 1;
  fillGridAxes(state.lonCentres, state.latCentres);
  state.window = selectionWindowFor(state.area, {state.lonCentres, state.latCentres});
  state.cellsDefined = windowCells(state.window);
}
