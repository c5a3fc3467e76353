#pragma once

#include "driver/run_state.h"

// Composes the format text that picks the box columns out of one data-file record.
void composeRowReadFormat(RunState& state);
