// The grid's axes and the box in grid indices.
#pragma once

#include <cstdint>

#include "dialog/area_selection.h"
#include "grid/geometry.h"

struct RunState;

// Rows and columns are true grid indices (rows 1..360 north to south, columns 1..720 west to east).
// A last index that no grid line matched is 0; a first index that none matched lies one past the grid
// (row 361, column 721), so the range is empty. Counts are never negative.
struct SelectionWindow {
  int32_t rowFirst = 0;
  int32_t rowLast = 0;
  int32_t rowCount = 0;
  bool crossesDateLine = false;
  int32_t colFirst = 0;
  int32_t colLast = 0;
  int32_t colCount1 = 0;
  int32_t colFirst2 = 0;
  int32_t colLast2 = 0;
  int32_t colCount2 = 0;
};

// The centres of the grid's columns (lonCentres[1..720], west to east from -179.75) and rows
// (latCentres[1..360], north to south from 89.75), in single precision.
void fillGridAxes(float* lonCentres, float* latCentres);

struct GridAxes {
  const float* lon;  // [1..720]
  const float* lat;  // [1..360]
};

// The cells whose centres the box holds, from the bounds exactly as given.
SelectionWindow selectionWindowFor(const AreaSelection& area, const GridAxes& axes);

// The cells a window holds: rows times the columns of both segments.
int32_t windowCells(const SelectionWindow& w);

// Fills the axes, the window, cellsDefined and the span's recordsToSkip and yearCount.
void computeSelectionWindow(RunState& state);
