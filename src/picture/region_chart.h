// The chart of a region's page: the region's mean month by month, its 12-month running mean, the
// drought classes behind them, and the line of figures below.
#pragma once

#include <string>
#include <vector>

#include "analysis/region_mean.h"
#include "picture/region_page.h"
#include "regions/region_data.h"

// The colours of the two lines, for tests that look for them in the drawn chart.
inline constexpr const char* kMonthlyLineColour = "#7388c2";
inline constexpr const char* kRunningLineColour = "#2b1d7a";
inline constexpr uint32_t kRunningLineRgb = 0x2b1d7a;

// Per month: the mean of the 12 months centred on it (month k - 6 to k + 5), where at least 9 of them
// have a value; NaN elsewhere. It belongs to the time between months k - 1 and k.
std::vector<double> runningMean(const RegionMean& mean);

// The line of figures below the chart: cells saved, dry months, the driest and the wettest month.
std::string figuresText(const RegionData& region, const RegionMean& mean);

void appendRegionChart(std::string& out, const RegionMean& mean, const RegionPage& page);
