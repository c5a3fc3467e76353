// The region's mean monthly value, which the chart draws and the mean and stats files list, the
// share of its area in each class of drought and wetness that the stats file lists, and each cell's
// mean over the span, which the map colours by; all from one pass over the values.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "regions/region_data.h"

// The bounds of the stats file's classes, in hundredths: at or below -4, -3, -2, at or above +2, +3,
// +4. A value on a bound belongs to its class.
inline constexpr int kAreaClassCount = 6;
inline constexpr std::array<int16_t, kAreaClassCount> kAreaClassBound = {-400, -300, -200, 200, 300, 400};
inline constexpr bool areaClassBelow(int c) { return c < 3; }

struct RegionMean {
  int32_t yrmin = 0;
  int64_t monthCount = 0;
  // Per month of the span: the mean over the land cells with a value that month, each weighted by
  // cellWeight (its area within the region); NaN when no land cell has a value.
  std::vector<double> mean;
  std::vector<int32_t> cells;  // per month: how many land cells had a value
  // Per month: the weight of the land cells with a value, and of those in each class of
  // kAreaClassBound.
  std::vector<double> valueWeight;
  std::array<std::vector<double>, kAreaClassCount> classWeight;
  double landWeight = 0;  // the weight of all the region's land cells
  // Per cell of the region (the order of RegionData::cells): its plain mean over the months with a
  // value; NaN for sea cells and for land cells without any value.
  std::vector<double> cellMean;
  int64_t landCells = 0;
};

// A month's value is left out when it is -99.99, the data file's mark of a missing month, or not a
// number at all.
RegionMean computeRegionMean(const RegionData& region);
