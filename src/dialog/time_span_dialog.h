#pragma once

#include "dialog/run_state.h"

// Asks for the first and last year until the user confirms a span; it is left in state.span.
void selectTimeSpan(RunState& state);
