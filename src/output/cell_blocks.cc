// The time-series file: one block per land cell, a header line and one line per year of the span.
#include "output/cell_blocks.h"

#include <algorithm>

#include "output/cell_list.h"
#include "output/line_pieces.h"
#include "output/year_line.h"
#include "text/field_format.h"
#include "text/format.h"

namespace {

// The cell header line, laid out as "(1x,2f9.3,4x,3a)" with the three tags: every item has a fixed
// width, so it is put together field by field without the format interpreter.
void writeHeaderLine(const RunState& state, OutputFile& file, float longitude, float latitude) {
  char* const line = reserveRecord(file, kMaxRecordLength + 1);
  char* at = placeCellStart(line, longitude, latitude, state.dataSetTag);
  at = place(at, state.lastYearTag);
  at = place(at, state.recordFormatTag);
  *at++ = '\n';
  commitRecord(file, static_cast<size_t>(at - line));
}

void writeCell(RunState& state, const YearLines& lines, int row, int column, bool inSegment2) {
  // Only January of the first year decides: a cell that is sea then is skipped whatever follows,
  // and a NaN there is not equal to the marker, so such a cell counts as land.
  if (firstValue(state.cellValues, row, column) == MISSING_VALUE) return;
  if (state.span.yearCount < 1) return;
  const float longitude = state.lonCentres[column];
  const float latitude = state.latCentres[row];
  writeCellBlock(state, state.files.timeSeries, lines, longitude, latitude, cellSeries(state.cellValues, row, column));
  recordSavedCell(state, longitude, latitude, inSegment2);
}

}  // namespace

void writeCellBlock(const RunState& state, OutputFile& file, const YearLines& lines, float longitude, float latitude,
                    const CellSeries& series) {
  writeHeaderLine(state, file, longitude, latitude);
  if (series.hundredths != nullptr) return writeYearLines(file, lines, series.hundredths, series.stride);
  for (int32_t slot = 1; slot <= lines.yearCount; ++slot) {
    writeYearLine(file, state.span.yrmin + slot - 1, series.values + (slot - 1) * 12 * series.stride, series.stride);
  }
}

void writeCellBlocks(RunState& state) {
  // The window's ranges lie inside the grid whatever the bounds; an empty range is carried as a first
  // index past the grid and a last index before it, so its loop does not run.
  const SelectionWindow& window = state.window;
  const YearLines lines = prepareYearLines(state.span.yrmin, std::max(state.span.yearCount, 0));
  for (int row = window.rowFirst; row <= window.rowLast; ++row) {
    for (int column = window.colFirst; column <= window.colLast; ++column) writeCell(state, lines, row, column, false);
    // Then the part west of the 180-degree meridian: from the minimum longitude up to 179.75.
    if (window.crossesDateLine) {
      for (int column = window.colFirst2; column <= window.colLast2; ++column) writeCell(state, lines, row, column, true);
    }
  }
}
