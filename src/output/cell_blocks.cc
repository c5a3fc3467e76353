// The time-series file: one block per land cell, a header line and one line per year of the span.
#include "output/cell_blocks.h"

#include <algorithm>

#include "output/cell_list.h"
#include "output/line_pieces.h"
#include "output/year_line.h"
#include "text/field_format.h"
#include "text/format.h"

namespace {

// The cell header line, laid out as kHeaderLine says: every item has a fixed width, so it is put
// together field by field without the format interpreter.
void writeHeaderLine(RunState& state, float longitude, float latitude) {
  OutputFile& file = state.files.timeSeries;
  char* const line = reserveRecord(file, kMaxRecordLength + 1);
  char* at = blanks(line, 1);
  formatReal(at, longitude, 9, 3);
  formatReal(at + 9, latitude, 9, 3);
  at = place(blanks(at + 18, 4), state.dataSetTag);
  at = place(at, state.lastYearTag);
  at = place(at, state.recordFormatTag);
  *at++ = '\n';
  commitRecord(file, static_cast<size_t>(at - line));
}

void writeCell(RunState& state, const YearLines& lines, int row, int column, bool inSegment2) {
  // Only January of the first year decides: a cell that is sea then is skipped whatever follows,
  // and a NaN there is not equal to the marker, so such a cell counts as land.
  if (firstValue(state.cellValues, row, column) == MISSING_VALUE) return;
  const int32_t yearCount = state.span.yearCount;
  if (yearCount < 1) return;

  const float longitude = state.lonCentres[column];
  const float latitude = state.latCentres[row];
  OutputFile& file = state.files.timeSeries;
  writeHeaderLine(state, longitude, latitude);
  recordSavedCell(state, longitude, latitude, inSegment2);

  const CellSeries series = cellSeries(state.cellValues, row, column);
  if (series.hundredths != nullptr) return writeYearLines(file, lines, series.hundredths, series.stride);
  for (int32_t slot = 1; slot <= yearCount; ++slot) {
    writeYearLine(file, state.span.yrmin + slot - 1, series.values + (slot - 1) * 12 * series.stride, series.stride);
  }
}

}  // namespace

void writeCellBlocks(RunState& state) {
  const SelectionWindow& window = state.window;
  // An empty range is carried as a first index past the grid and a last index of 0; the bounds are
  // also kept inside the grid so that no window can reach beyond the stored values.
  const int rowFirst = std::max(window.rowFirst, 1);
  const int rowLast = std::min(window.rowLast, kGridRows);
  const int colFirst = std::max(window.colFirst, 1);
  const int colLast = std::min(window.colLast, kGridColumns);
  const int colFirst2 = std::max(window.colFirst2, 1);
  const int colLast2 = std::min(window.colLast2, kGridColumns);

  const YearLines lines = prepareYearLines(state.span.yrmin, std::max(state.span.yearCount, 0));
  for (int row = rowFirst; row <= rowLast; ++row) {
    for (int column = colFirst; column <= colLast; ++column) writeCell(state, lines, row, column, false);
    // Then the part west of the 180-degree meridian: from the minimum longitude up to 179.75.
    if (window.crossesDateLine) {
      for (int column = colFirst2; column <= colLast2; ++column) writeCell(state, lines, row, column, true);
    }
  }
}
