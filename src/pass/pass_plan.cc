/*
 * Plans the single pass for all regions: the read layout comes from every region's read runs, and
 * passRequest gives the pass two callbacks that reach back into the regions through
 * chooseKeptCells and regionsReading.
 */
#include "pass/pass_plan.h"

#include <algorithm>

ReadLayout layoutForRegions(const std::vector<Region>& regions, const Grid& grid) {
  // One list per row index from 0 to grid.rows, so a row number equal to grid.rows is still in
  // range; runs of zero cells are dropped.
  std::vector<std::vector<ColumnRange>> columnsOfRow(static_cast<size_t>(grid.rows) + 1);
  for (const Region& region : regions) {
    forEachReadRun(region, [&](int32_t row, int32_t first, int32_t count) {
      if (count > 0) columnsOfRow[row].push_back({first, count});
    });
  }
  return layoutForColumns(columnsOfRow);
}

bool keepingValuesInFilePays(const std::vector<Region>& regions, const ReadLayout& layout) {
  int64_t largest = 0;
  for (const Region& region : regions) largest = std::max<int64_t>(largest, region.cellsDefined);
  // Example: a largest region of 400 values in a layout of 1000 gives 800 < 1000, so the file
  // pays; with no regions the largest is 0.
  return largest * 2 < layout.valueCount;
}

void chooseKeptCells(std::vector<Region>& regions, const ReadLayout& layout,
                     const std::function<bool(int64_t value)>& hasValues, std::vector<uint8_t>& readOn) {
  chooseRegionCells(regions, [&](GridCell cell) {
    const int64_t at = valueIndex(layout, cell.row, cell.column);
    // A cell outside the layout has no value index, so it never counts as having values.
    return at >= 0 && hasValues(at);
  });
  std::fill(readOn.begin(), readOn.end(), 0);
  for (const Region& region : regions) {
    forEachKeptCell(
        region, [&](int32_t row, int32_t column) { readOn[static_cast<size_t>(valueIndex(layout, row, column))] = 1; });
  }
}

std::string regionsReading(const std::vector<Region>& regions, int32_t row, int32_t column) {
  std::string names;
  for (const Region& region : regions) {
    if (!regionReads(region, row, column)) continue;
    names += names.empty() ? "" : ", ";
    names += region.name;
  }
  return names.empty() ? "no region" : names;
}

PassRequest passRequest(std::vector<Region>& regions, const ReadLayout& layout, int32_t yrmin, int32_t yearCount) {
  PassRequest request;
  request.layout = &layout;
  request.yrmin = yrmin;
  request.yearCount = yearCount;
  // Both callbacks hold regions and layout by reference, so the request must not be used after
  // either is gone.
  request.choose = [&regions, &layout](const std::function<bool(int64_t)>& hasValues, std::vector<uint8_t>& readOn) {
    chooseKeptCells(regions, layout, hasValues, readOn);
  };
  request.readersOf = [&regions](int32_t row, int32_t column) { return regionsReading(regions, row, column); };
  return request;
}
