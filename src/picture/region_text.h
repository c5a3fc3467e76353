// How the pictures name a region's place and span in their titles.
#pragma once

#include <string>

#include "regions/region_data.h"

// "box 50°N to 40°N, 10°W to 5°E", or "point 51.5°N, 0.12°W (cell 51.25°N, 0.25°W, 20.1 km away)".
std::string regionPlaceText(const RegionData& region);
// "1901–2016", or "1950" for a single year.
std::string regionSpanText(const RegionData& region);

// The titles of the page's map and of its chart.
std::string mapTitleText(const RegionData& region);
std::string chartTitleText(const RegionData& region);

// Whether the map says why it shows no value: a region with a note for that and without any land cell.
bool showsEmptyNote(const RegionData& region);
