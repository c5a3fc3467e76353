// The tags every time-series header line and cell list line carries after the cell's centre: the
// data set, the last year of the data, and the format of the year lines.
#pragma once

#include "text/fixed_text.h"

struct LineTags {
  FixedText<13> dataSetTag;
  FixedText<27> lastYearTag;
  FixedText<65> recordFormatTag;
};
