/*
 * Writes a region's .TSF blocks and .XY list lines. Both skip cells that keptCell rejects, keep
 * the region's cell order, and write nothing when the region has no year.
 */
#include "writers/region_files.h"

#include "output/cell_blocks.h"
#include "output/cell_list.h"

void writeRegionTimeSeries(BufferedWriter& file, const LineTags& tags, const YearLines& lines, const RegionData& region,
                           UnshownValues* unshown) {
  // With no year there is no block to write, and the unshown values stay uncounted.
  if (region.yearCount < 1) return;
  // Decided once, before the loop. After the loop, `counted` is set even when no cell held an
  // unshown value, so the writer that runs second adds nothing.
  const bool count = unshown != nullptr && !unshown->counted;
  for (const RegionCell& cell : region.cells) {
    if (!keptCell(cell)) continue;
    const int64_t values = writeCellBlock(file, tags, lines, region.yrmin, cellLongitude(region, cell),
                                          cellLatitude(region, cell), cell.series);
    // Takes only cells with at least one unshown value, so `cells` stays in file order, one entry
    // per cell.
    if (count && values > 0) {
      unshown->count += values;
      unshown->cells.push_back(&cell);
    }
  }
  if (count) unshown->counted = true;
}

void writeRegionCellList(BufferedWriter& file, const LineTags& tags, const RegionData& region) {
  if (region.yearCount < 1) return;
  for (const RegionCell& cell : region.cells) {
    if (keptCell(cell))
      writeListLine(file, tags, cellLongitude(region, cell), cellLatitude(region, cell), cell.inSegment2);
  }
}
