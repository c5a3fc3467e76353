// The phases of an interactive run after the dialogs, each on the run record: the window of the box,
// the row read, the pass over the data file, and the output with its summary.
#pragma once

#include "dialog/run_state.h"

// Fills the axes, the window, cellsDefined and the span's recordsToSkip and yearCount.
void computeSelectionWindow(RunState& state);

// Lays out the read of the box columns of one data-file record.
void composeRowRead(RunState& state);

// The box of every month of the span into cellValues, cellsSaved set to 0 and the data file closed.
// A premature end of the file or a bad value in the box ends the run here with the program's own
// messages; a failed read of the system takes the error end.
void readGridWindow(RunState& state);

// One block per land cell of the box to the time-series file, north to south, segment 1 then segment
// 2 within a row, each cell listed in the cell list and on the console. A failed write takes the
// error end.
void writeCellBlocks(RunState& state);

// Lists one land cell: its cell list line, the count, its console line. A failed write takes the
// error end.
void recordSavedCell(RunState& state, float longitude, float latitude, bool inSegment2);

// Writes out and closes both output files, then prints the closing summary and ends the run.
[[noreturn]] void writeRunSummary(RunState& state);
