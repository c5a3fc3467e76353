// The run record's fixed fields: the data file's name and the tags every output line carries.
#pragma once

#include "dialog/run_state.h"

void setFixedFields(RunState& state);
