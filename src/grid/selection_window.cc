// Stub until the window computation is built: an empty window.
#include "grid/selection_window.h"

#include "driver/run_state.h"

void computeSelectionWindow(RunState&) {}
