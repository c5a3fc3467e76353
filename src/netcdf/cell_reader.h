// Reads the values of the cells the engine wants, over a span of months, from an open netCDF source.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "grid/cell_request.h"
#include "netcdf/source_open.h"

// The request and the store are the engine's own (grid/cell_request.h).
using NcColumnRange = CellColumnRange;
using NcRowRequest = CellRowRequest;
using NcSeriesStore = SeriesStoreRef;

// Reads months firstMonth .. firstMonth + monthCount - 1 (0-based on the file's time axis) of the
// requested cells and stores every value that is not missing (missing values are not stored: the
// store's series start as missing). Cells outside the grid (a regional file) are numbered like the
// others but never stored. The variable is read slab by slab in its own storage order (see
// slab_plan.h), no chunk decompressed twice, holding one slab (at most 64 MiB, unless one row of one
// month is larger) and a pointer per wanted cell besides the store. `progress`, when given, is told
// the share of the work done after each slab. `undeclaredHuge` tells the values of 1e15 or more that
// no attribute declares missing, stored as values. False with `error` one line naming the file.
bool readNcCells(NcSource& source, const std::vector<NcRowRequest>& cells, int64_t firstMonth, int64_t monthCount,
                 const NcSeriesStore& store, void (*progress)(void*, double fraction), void* progressArg,
                 UndeclaredHuge& undeclaredHuge, std::string& error);

// The runs of file cells the request asks for, numbered as readNcCells numbers them; cells outside the
// grid are left out. Exposed for the tests.
std::vector<NcFileRun> ncFileRuns(const NcSource& source, const std::vector<NcRowRequest>& cells, int64_t& cellCount);
