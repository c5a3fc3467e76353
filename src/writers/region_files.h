// A region's time-series and cell list files, line for line as the dialog writes them for the same
// cells: the same header, year and list lines from the same writers.
#pragma once

#include "output/line_tags.h"
#include "output/year_line.h"
#include "regions/region_data.h"
#include "text/buffered_writer.h"
#include "writers/unshown_values.h"

// The blocks of the region's cells, in the region's order. A failed write is kept by `file`. The
// values the lines cannot show as numbers are counted into `unshown` when it is given and not yet
// counted.
void writeRegionTimeSeries(BufferedWriter& file, const LineTags& tags, const YearLines& lines, const RegionData& region,
                           UnshownValues* unshown = nullptr);

// The cell list lines of the region's cells; segment 2 of a region across the 180-degree meridian is
// listed as the dialog lists it.
void writeRegionCellList(BufferedWriter& file, const LineTags& tags, const RegionData& region);
