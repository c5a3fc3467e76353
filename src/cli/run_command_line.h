// The program started with arguments: the command line's own forms.
#pragma once

#include "driver/run_state.h"

// Parses the arguments and runs what they ask for; returns the exit status.
int runCommandLine(RunState& state, int argc, const char* const* argv);
