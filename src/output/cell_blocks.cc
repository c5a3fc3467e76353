// The time-series file: one block per land cell, a header line and one line per year of the span.
#include "output/cell_blocks.h"

#include <algorithm>

#include "grid/missing_value.h"
#include "output/cell_list.h"
#include "output/line_pieces.h"
#include "text/field_format.h"
#include "text/format.h"

namespace {

// The cell header line, laid out as "(1x,2f9.3,4x,3a)" with the three tags: every item has a fixed
// width, so it is put together field by field without the format interpreter.
void writeHeaderLine(BufferedWriter& file, const LineTags& tags, double longitude, double latitude) {
  char* const line = reserve(file, kMaxRecordLength + 1);
  char* at = placeCellStart(line, longitude, latitude, tags.dataSetTag);
  at = place(at, tags.lastYearTag);
  at = place(at, tags.recordFormatTag);
  *at++ = '\n';
  commit(file, static_cast<size_t>(at - line));
}

}  // namespace

int64_t writeCellBlock(BufferedWriter& file, const LineTags& tags, const YearLines& lines, int32_t yrmin,
                       double longitude, double latitude, const CellSeries& series) {
  writeHeaderLine(file, tags, longitude, latitude);
  if (series.hundredths != nullptr) return writeYearLines(file, lines, series.hundredths, series.stride);
  int64_t unshown = 0;
  for (int32_t slot = 1; slot <= lines.yearCount; ++slot) {
    if (series.packing != nullptr) {
      double january[12];
      for (int month = 0; month < 12; ++month) january[month] = cellSeriesValue(series, (slot - 1) * 12 + month);
      unshown += writeYearLine(file, yrmin + slot - 1, january);
      continue;
    }
    unshown += writeYearLine(file, yrmin + slot - 1, series.values + (slot - 1) * 12 * series.stride, series.stride);
  }
  return unshown;
}

bool writeCellBlocks(const SelectionWindow& window, const GridAxes& axes, const CellValues& values, int32_t yrmin,
                     int32_t yearCount, const LineTags& tags, const BoxOutput& out) {
  const YearLines lines = prepareYearLines(yrmin, std::max(yearCount, 0));
  const auto writeCell = [&](int row, int column, bool inSegment2) {
    // Only January of the first year decides: a cell that is sea then is skipped whatever follows,
    // and a NaN there is not equal to the marker, so such a cell counts as land.
    if (firstValue(values, row, column) == MISSING_VALUE) return true;
    if (yearCount < 1) return true;
    const float longitude = axes.lon[column];
    const float latitude = axes.lat[row];
    writeCellBlock(out.timeSeries, tags, lines, yrmin, longitude, latitude, cellSeries(values, row, column));
    return !failed(out.timeSeries) && listSavedCell(out, tags, longitude, latitude, inSegment2);
  };
  // The window's ranges lie inside the grid whatever the bounds; an empty range is carried as a first
  // index past the grid and a last index before it, so its loop does not run.
  for (int row = window.rowFirst; row <= window.rowLast; ++row) {
    for (int column = window.colFirst; column <= window.colLast; ++column) {
      if (!writeCell(row, column, false)) return false;
    }
    // Then the part west of the 180-degree meridian: from the minimum longitude up to 179.75.
    if (window.crossesDateLine) {
      for (int column = window.colFirst2; column <= window.colLast2; ++column) {
        if (!writeCell(row, column, true)) return false;
      }
    }
  }
  return true;
}
