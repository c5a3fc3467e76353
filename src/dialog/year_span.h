#pragma once

#include <cstdint>

// The span of years to extract, and the counts the window computation derives from it.
struct YearSpan {
  int32_t yrmin = 0;
  int32_t yrmax = 0;
  int32_t recordsToSkip = 0;  // data-file records before January of yrmin
  int32_t yearCount = 0;
};
