#include "writers/region_files.h"

#include "output/cell_blocks.h"
#include "output/cell_list.h"

void writeRegionTimeSeries(BufferedWriter& file, const LineTags& tags, const YearLines& lines,
                           const RegionData& region) {
  if (region.yearCount < 1) return;
  for (const RegionCell& cell : region.cells) {
    if (keptCell(cell)) writeCellBlock(file, tags, lines, region.yrmin, cell.lon, cell.lat, cell.series);
  }
}

void writeRegionCellList(BufferedWriter& file, const LineTags& tags, const RegionData& region) {
  if (region.yearCount < 1) return;
  for (const RegionCell& cell : region.cells) {
    if (keptCell(cell)) writeListLine(file, tags, cell.lon, cell.lat, cell.inSegment2);
  }
}
