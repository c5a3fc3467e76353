// The region's mean monthly value, which the chart draws and the mean file lists, and each cell's
// mean over the span, which the map colours by; both from one pass over the values.
#pragma once

#include <cstdint>
#include <vector>

#include "extract/region_data.h"

struct RegionMean {
  int32_t firstYear = 0;
  int64_t monthCount = 0;
  // Per month of the span: the mean over the land cells with a value that month, each weighted by the
  // cosine of its latitude, so that a cell counts by its area; NaN when no land cell has a value.
  std::vector<double> mean;
  std::vector<int32_t> cells;  // per month: how many land cells had a value
  // Per cell of the region (the order of RegionData::cells): its plain mean over the months with a
  // value; NaN for sea cells and for land cells without any value.
  std::vector<double> cellMean;
  int64_t landCells = 0;
};

// A month's value is left out when it is -99.99, the data file's mark of a missing month, or not a
// number at all.
RegionMean computeRegionMean(const RegionData& region);
