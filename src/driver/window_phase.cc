/*
 * Turns the chosen year span and area into a record skip count, a grid window and its row-read
 * plan; composeRowRead reads the window that computeSelectionWindow stores.
 */
#include "driver/phases.h"

#include "textfile/window_row_read.h"

void computeSelectionWindow(RunState& state) {
  state.span.recordsToSkip = (state.span.yrmin - kFirstDataYear) * kRecordsPerYear;
  // The span is inclusive: yrmin 1950 and yrmax 1950 give one year.
  state.span.yearCount = state.span.yrmax - state.span.yrmin + 1;
  fillGridAxes(kDataFileGrid, state.lonCentres, state.latCentres);
  state.window = selectionWindowFor(state.area, {state.lonCentres, state.latCentres, kGridColumns, kGridRows});
  state.cellsDefined = windowCells(state.window);
}

void composeRowRead(RunState& state) { state.rowReadPlan = planWindowRowRead(state.window, kGridColumns); }
