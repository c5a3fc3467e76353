// Stub until the cell list and summary are built.
#include "output/cell_list.h"

#include "driver/run_ending.h"

void recordSavedCell(RunState&, float, float, bool) {}

void writeRunSummary(RunState& state) { stopRun(state); }
