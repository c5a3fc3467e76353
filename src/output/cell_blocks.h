// The time-series file: one block per land cell, a header line and one line per year of the span.
#pragma once

#include <cstdint>

#include "grid/cell_values.h"
#include "grid/selection_window.h"
#include "output/cell_list.h"
#include "output/line_tags.h"
#include "output/year_line.h"
#include "text/buffered_writer.h"
#include "text/console.h"

// One land cell's block in `file`: its header line with the tags, then its year lines from
// `yrmin` on. Returns how many of its values the lines cannot show as numbers (see writeYearLine).
int64_t writeCellBlock(BufferedWriter& file, const LineTags& tags, const YearLines& lines, int32_t yrmin,
                       double longitude, double latitude, const CellSeries& series);

// Writes the blocks of the box's land cells, north to south, segment 1 then segment 2 within a row.
// Stops at the first write that fails and returns false; the failed writer keeps why.
bool writeCellBlocks(const SelectionWindow& window, const GridAxes& axes, const CellValues& values, int32_t yrmin,
                     int32_t yearCount, const LineTags& tags, const BoxOutput& out);
