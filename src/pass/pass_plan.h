// The plan of the one pass over the data for every region: the cells it reads, each column of a row
// once however many regions share it, and what the regions say to the pass on the way: which cells
// they keep once it shows which have values, and whose a cell is when it does not read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "grid/grid.h"
#include "regions/region.h"
#include "source/data_source.h"
#include "textfile/read_layout.h"

// The cells one pass reads for all regions.
ReadLayout layoutForRegions(const std::vector<Region>& regions, const Grid& grid);

// Whether keeping the pass's values in a file makes the run smaller: each region's writers then take
// a copy of its own values, so it pays only when the largest region reads less than half of the
// pass's cells. The whole globe alone, TSF and XY: 1.35 s in memory, 2.2 s through the file.
bool keepingValuesInFilePays(const std::vector<Region>& regions, const ReadLayout& layout);

// Once the pass shows which values of `layout` have values: each point takes its home cell when it
// has, else the nearest candidate that has; `readOn` marks the cells some region keeps (see
// forEachKeptCell), the others' fields are passed over to the end of the span.
void chooseKeptCells(std::vector<Region>& regions, const ReadLayout& layout,
                     const std::function<bool(int64_t value)>& hasValues, std::vector<uint8_t>& readOn);

// The names of the regions that read cell (row, column) (column 0: any cell of the row), "no region"
// when none does.
std::string regionsReading(const std::vector<Region>& regions, int32_t row, int32_t column);

// The request of the pass over `layout` for `regions` in the span: the regions' choice of their cells
// and who reads a cell are theirs; the caller adds what the run asks beyond that.
PassRequest passRequest(std::vector<Region>& regions, const ReadLayout& layout, int32_t yrmin, int32_t yearCount);
