// The cells a pass wants from a data file that is read cell by cell (a netCDF file), and where their
// values go: the engine's columns of each row, and a store that gives each cell its series.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Engine columns first .. first + count - 1 (from 1, west to east); a range does not wrap round.
struct CellColumnRange {
  int32_t first = 1;
  int32_t count = 0;
};

// The wanted columns of engine row `row` (from 1, north to south). Rows come in ascending order.
struct CellRowRequest {
  int32_t row = 1;
  std::vector<CellColumnRange> ranges;
};

// Cells are numbered 0, 1, ... over the request: rows in order, within a row its ranges in order,
// within a range its columns ascending. seriesOf(store, cell) gives the series of a cell, one float per
// month of the span (the missing marker where nothing is stored), made on first use; it is called only
// for a cell that has a value, and once per cell. Null when no room is left.
struct SeriesStoreRef {
  float* (*seriesOf)(void* store, int64_t cell) = nullptr;
  void* store = nullptr;
};

// The values of 1e15 or more that no attribute of a netCDF file declares missing, stored as values:
// how many, and the first of them.
struct UndeclaredHuge {
  int64_t count = 0;
  double first = 0;
};
