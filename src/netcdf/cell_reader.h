// Reads the values of the cells the engine wants, over a span of months, from an open netCDF source.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "netcdf/source_open.h"

// Engine columns first .. first + count - 1 (1-based, west to east); a range does not wrap round.
struct NcColumnRange {
  int32_t first = 1;
  int32_t count = 0;
};
// The wanted columns of engine row `row` (1-based, north to south). Rows come in ascending order.
struct NcRowRequest {
  int32_t row = 1;
  std::vector<NcColumnRange> ranges;
};

// The engine's store. Cells are numbered 0, 1, ... over the request: rows in request order, within a
// row its ranges in order, within a range its columns ascending. seriesOf(store, cell) returns the
// series of a cell, monthCount floats with month k of the span at [k], made (and filled with the
// missing marker) on first use; it is called only for a cell that has a value, and once per cell.
struct NcSeriesStore {
  float* (*seriesOf)(void* store, int64_t cell) = nullptr;
  void* store = nullptr;
};

struct NcReadResult {
  bool ok = true;
  std::string error;           // one line naming the file, when not ok
  int64_t undeclaredHuge = 0;  // values of at least kNcHugeValue no attribute declares missing, stored as values
};

// Reads months firstMonth .. firstMonth + monthCount - 1 (0-based on the file's time axis) of the
// requested cells and stores every value that is not missing (missing values are not stored: the
// store's series start as missing). Cells outside the grid (a regional file) are numbered like the
// others but never stored. The variable is read slab by slab in its own storage order (see
// slab_plan.h), no chunk decompressed twice, holding one slab (at most 64 MiB, unless one row of one
// month is larger) and a pointer per wanted cell besides the store. `progress`, when given, is told
// the share of the work done after each slab.
NcReadResult readNcCells(NcSource& source, const std::vector<NcRowRequest>& cells, int64_t firstMonth,
                         int64_t monthCount, const NcSeriesStore& store, void (*progress)(void*, double fraction),
                         void* progressArg);

// The runs of file cells the request asks for, numbered as readNcCells numbers them; cells outside the
// grid are left out. Exposed for the tests.
std::vector<NcFileRun> ncFileRuns(const NcSource& source, const std::vector<NcRowRequest>& cells, int64_t& cellCount);
