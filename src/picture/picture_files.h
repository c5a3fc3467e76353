// The picture files of `gridsifter extract`: per region an SVG page with the map of its cells and the
// chart of its mean, an overview SVG of all regions of the run, and the region's mean and its monthly
// figures of drought and wetness as CSV files.
// Each writes a new file (one that exists is not replaced) and returns false with `error` set to
// "writing PATH: REASON" (or "creating ...") when it fails; the caller decides the run's ending.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analysis/region_mean.h"
#include "regions/region_data.h"

bool writeRegionSvg(const RegionData& region, const GridLandMask& mask, const std::string& path, std::string& error);
bool writeOverviewSvg(const std::vector<RegionData>& regions, const GridLandMask& mask, const std::string& path,
                      std::string& error);

// The same with the region's mean computed once by the caller (computeRegionMean), for runs that
// also write the region's mean files: the mean is the one pass over all its values.
bool writeRegionSvg(const RegionData& region, const RegionMean& mean, const GridLandMask& mask, const std::string& path,
                    std::string& error);

// The whole text of each file, for the writers above and for tests.
std::string regionSvgText(const RegionData& region, const RegionMean& mean, const GridLandMask& mask);
std::string overviewSvgText(const std::vector<RegionData>& regions, const GridLandMask& mask);
