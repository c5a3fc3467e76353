/*
 * Turns the pass's values into one region's RegionData. Every cell of the region's window is
 * marked land by hasValues and given its series. When the pass keeps its values in a file,
 * takeRegionSeries then moves the land cells onto the region's own copy.
 */
#include "pass/region_values.h"

#include "textfile/data_reader.h"

RegionData regionData(const Region& region, const PassValues& values, const Grid& grid, const GridCentres& centres,
                      RegionSeries& own) {
  RegionData data;
  data.name = region.name;
  // An empty fileStem falls back to the region's name.
  data.fileStem = region.fileStem.empty() ? region.name : region.fileStem;
  data.grid = grid;
  data.centres = &centres;
  data.hundredths = values.hundredths;
  data.yrmin = values.yrmin;
  data.yearCount = values.yearCount;
  data.cellsDefined = region.cellsDefined;
  describeRegion(region, grid, centres, data);
  const SelectionWindow& w = region.frame;
  data.crossesDateLine = w.crossesDateLine;
  data.rowCount = w.rowCount;
  data.colCount1 = w.colCount1;
  // The second segment counts only for a window that crosses the date line.
  data.colCount2 = w.crossesDateLine ? w.colCount2 : 0;
  data.cells.reserve(static_cast<size_t>(w.rowCount) * static_cast<size_t>(data.colCount1 + data.colCount2));
  forEachWindowCell(w, [&](int32_t row, int32_t column, bool inSegment2) {
    RegionCell cell;
    cell.row = row;
    cell.column = column;
    cell.inSegment2 = inSegment2;
    cell.land = hasValues(values, row, column);
    if (cell.land) cell.series = seriesOfCell(values, row, column);
    data.cells.push_back(cell);
  });
  coverFrameCells(region, data.cells);
  if (valuesInFile(values)) takeRegionSeries(data, *values.cellValues, own);
  return data;
}

void takeRegionSeries(RegionData& data, const CellValues& cells, RegionSeries& own) {
  std::vector<int32_t> slots;
  std::vector<RegionCell*> land;
  for (RegionCell& cell : data.cells) {
    const CellSeries& s = cell.series;
    // Sea cells, and land cells without a series, keep what they had and are not copied.
    if (!cell.land || (s.hundredths == nullptr && s.values == nullptr)) continue;
    slots.push_back(
        static_cast<int32_t>(s.hundredths != nullptr ? s.hundredths - cells.hundredths : s.values - cells.values));
    land.push_back(&cell);
  }
  copyStoredSeries(cells, slots, own.hundredths, own.values);
  const auto n = static_cast<int64_t>(land.size());
  // Cell i of the n copied cells starts at element i of the copy, and its values lie n apart, so
  // the series sit side by side.
  for (size_t i = 0; i < land.size(); ++i) {
    land[i]->series = own.hundredths.empty() ? CellSeries{nullptr, own.values.data() + i, n}
                                             : CellSeries{own.hundredths.data() + i, nullptr, n};
  }
}
