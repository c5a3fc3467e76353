// What each region holds after the pass: its point's cell where it had to choose one, and the cells
// with their values as the writers take them.
#pragma once

#include <cstdint>
#include <vector>

#include "grid/grid.h"
#include "grid/selection_window.h"
#include "pass/pass_values.h"
#include "regions/region.h"
#include "regions/region_data.h"

// After a pass over a file read cell by cell (netCDF), where every month of every candidate was read:
// each point takes its home cell when it has values, else the nearest candidate that has.
void chooseCellsWithValues(std::vector<Region>& regions, const PassValues& values);

// What the writers see of one region after the pass.
RegionData regionData(const Region& region, const PassValues& values, const Grid& grid, const GridAxes& axes,
                      int32_t yrmin, int32_t yearCount);

// A region's own copy of its land cells' series.
struct RegionSeries {
  std::vector<int16_t> hundredths;
  std::vector<float> values;
};

// Points the series of `data`'s land cells at a copy of them in `own` (see copyStoredSeries), side by
// side in the region's order, so that its writers look at its values alone: for a run whose values
// are kept in a file, which then holds one region's values at a time.
void takeRegionSeries(RegionData& data, const CellValues& cells, RegionSeries& own);
