#pragma once

#include "dialog/run_state.h"

// Runs the program from the banner to the end of the run; never returns.
[[noreturn]] void runGridsifter(RunState& state);
