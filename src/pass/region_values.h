// What the writers see of each region after the pass, built in one place: its frame's cells with
// their values, how the values print, and what the region says of itself.
#pragma once

#include <cstdint>
#include <vector>

#include "grid/grid.h"
#include "grid/selection_window.h"
#include "regions/region.h"
#include "regions/region_data.h"
#include "source/pass_values.h"

// A region's own copy of its land cells' series.
struct RegionSeries {
  std::vector<int16_t> hundredths;
  std::vector<float> values;
};

// What the writers see of one region after the pass. When the pass keeps its values in a file, the
// region's cells point into `own`, a copy of their series that lasts until the next region's.
RegionData regionData(const Region& region, const PassValues& values, const Grid& grid, const GridCentres& centres,
                      RegionSeries& own);

// Points the series of `data`'s land cells at a copy of them in `own` (see copyStoredSeries), side by
// side in the region's order, so that its writers look at its values alone: for a run whose values
// are kept in a file, which then holds one region's values at a time.
void takeRegionSeries(RegionData& data, const CellValues& cells, RegionSeries& own);
