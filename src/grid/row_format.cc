// Stub until the row read format is built.
#include "grid/row_format.h"

void composeRowReadFormat(RunState& state) { assign(state.rowReadFormat, "(0f6.2)"); }
