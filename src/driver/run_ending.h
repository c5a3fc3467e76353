// The orderly end of a run and the pause that waits for the user.
#pragma once

#include <string_view>

#include "driver/run_state.h"

// Writes out and closes every open file, prints nothing and ends the process with status 0.
[[noreturn]] void stopRun(RunState& state);

// Prints one blank and `text` as one line, then waits for one input line and discards it.
// Returns false when the input has ended instead; the caller decides how the run ends then.
bool pauseForReturn(RunState& state, std::string_view text);
