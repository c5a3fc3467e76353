// The map of a region's page: its cells coloured by their mean over the span, the land around it in
// grey, graticule, outline, and the legend beside it.
#pragma once

#include <string>

#include "analysis/region_mean.h"
#include "picture/region_page.h"
#include "regions/region_data.h"

void appendRegionMap(std::string& out, const RegionData& region, const RegionMean& mean, const GridLandMask& mask,
                     const RegionPage& page);
