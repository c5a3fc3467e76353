// Values that the .TSF's six characters cannot show as numbers: it prints ****** for numbers below
// -99.99 or from 1000 on, and NaN or INF for what is no number. The writers of the .TSF and the CSV
// count them (whichever the run writes first), and one warning names them.
#pragma once

#include <cstdint>
#include <vector>

#include "regions/region_data.h"

struct UnshownValues {
  bool counted = false;  // a writer has counted them
  int64_t count = 0;
  std::vector<const RegionCell*> cells;  // the cells that hold any, in the file's order
};

// Whether the .TSF shows `value` as a number.
inline bool tsfShowsNumber(double value) { return value > -99.995 && value < 999.995; }
