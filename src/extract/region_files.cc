/*
 * Writes a region's land cells to its time-series and cell list files through the dialog's block
 * and list writers, skipping sea cells and regions without years.
 */
#include "extract/region_files.h"

#include "output/cell_blocks.h"
#include "output/cell_list.h"

int32_t writeRegionTimeSeries(const RunState& state, OutputFile& file, const YearLines& lines, const RegionData& region) {
  int32_t written = 0;
  if (region.yearCount < 1) return 0;
  for (const RegionCell& cell : region.cells) {
    if (!cell.land) continue;
    writeCellBlock(state, file, lines, cell.lon, cell.lat, cell.series);
    ++written;
  }
  return written;
}

void writeRegionCellList(const RunState& state, OutputFile& file, const RegionData& region) {
  if (region.yearCount < 1) return;
  const int32_t rowWidth = region.columnCount1 + region.columnCount2;
  for (size_t i = 0; i < region.cells.size(); ++i) {
    const RegionCell& cell = region.cells[i];
    if (!cell.land) continue;
    // Cells are stored row by row, so a position within the row (i modulo the row width) at or
    // past columnCount1 means segment 2.
    const bool inSegment2 = static_cast<int32_t>(i % static_cast<size_t>(rowWidth)) >= region.columnCount1;
    writeListLine(state, file, cell.lon, cell.lat, inSegment2);
  }
}
