#pragma once

#include "driver/run_state.h"

// Writes one block per land cell of the box to the time-series file, north to south, segment 1 then
// segment 2 within a row, and lists each cell through recordSavedCell.
void writeCellBlocks(RunState& state);
