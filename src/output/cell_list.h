#pragma once

#include "driver/run_state.h"

// Lists one land cell: its cell list line, the count, its console line.
void recordSavedCell(RunState& state, float longitude, float latitude, bool inSegment2);

// Prints the closing summary, closes both output files and ends the run.
[[noreturn]] void writeRunSummary(RunState& state);
