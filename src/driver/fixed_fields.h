// The run record's fixed fields: the data file's name and the tags every output line carries.
#pragma once

#include "driver/run_state.h"

inline constexpr const char* kDefaultDataFileName = "scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new";

void setFixedFields(RunState& state);
