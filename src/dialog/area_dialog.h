#pragma once

#include "dialog/run_state.h"

// Asks for the geographic box until the user confirms one; the box is left in state.area.
void selectArea(RunState& state);
