// The grid's axes and a box in grid indices.
#pragma once

#include <cstdint>
#include <vector>

#include "grid/area_selection.h"
#include "grid/grid.h"

// Rows and columns are true grid indices (rows 1..R north to south, columns 1..C west to east). A last
// index that no grid line matched is 0; a first index that none matched lies one past the grid (row
// R + 1, column C + 1), so the range is empty. Counts are never negative.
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

// The centres of a grid's columns (lon[1..columns], west to east) and rows (lat[1..rows], north to
// south) in single precision, as the window compares them with a box's bounds.
void fillGridAxes(const Grid& grid, float* lonCentres, float* latCentres);

struct GridAxes {
  const float* lon;  // [1..columns]
  const float* lat;  // [1..rows]
  int32_t columns;
  int32_t rows;
};

// The cells whose centres the box holds, from the bounds exactly as given.
SelectionWindow selectionWindowFor(const AreaSelection& area, const GridAxes& axes);

// The cells a window holds: rows times the columns of both segments.
int32_t windowCells(const SelectionWindow& w);
