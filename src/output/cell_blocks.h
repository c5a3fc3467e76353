#pragma once

#include "driver/run_state.h"
#include "output/year_line.h"
#include "text/format.h"

// Writes one block per land cell of the box to the time-series file, north to south, segment 1 then
// segment 2 within a row, and lists each cell through recordSavedCell.
void writeCellBlocks(RunState& state);

// One land cell's block in `file`: its header line with the run's tags, then its year lines.
void writeCellBlock(const RunState& state, OutputFile& file, const YearLines& lines, float longitude, float latitude,
                    const CellSeries& series);
