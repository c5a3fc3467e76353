// A region's time-series and cell list files, line for line as the dialog writes them for the same
// cells: the same header, year and list lines from the same writers.
#pragma once

#include <string>

#include "driver/run_state.h"
#include "extract/region_data.h"
#include "output/year_line.h"

// Writes the blocks of the region's land cells to `file` (already open), in the region's order. A
// failure ends the run in the error end. Returns the number of cells written.
int32_t writeRegionTimeSeries(const RunState& state, OutputFile& file, const YearLines& lines, const RegionData& region);

// The cell list lines of the region's land cells; segment 2 of a box across the 180-degree meridian
// is listed as the dialog lists it.
void writeRegionCellList(const RunState& state, OutputFile& file, const RegionData& region);
