// What one pass read, whichever kind of data file it read: for every cell of its layout, whether the
// cell has values and its series.
#pragma once

#include <cstdint>

#include "grid/cell_values.h"
#include "grid/series_store.h"
#include "textfile/read_layout.h"

struct PassValues {
  const ReadLayout* layout = nullptr;
  const CellValues* cellValues = nullptr;    // the text file's pass, month by month
  const SeriesStore* seriesStore = nullptr;  // a netCDF file's pass, one series per value of the layout
};

// Whether cell (row, column) of the layout has values. In the text file the first month of the span
// decides (its sea marker says sea, a NaN counts as land), as it does for the interactive program; in a
// netCDF file a cell has values when any month of the span has one.
bool hasValues(const PassValues& values, int32_t row, int32_t column);

// The series of a cell that has values (and, in the text file, was kept after the first month).
CellSeries seriesOfCell(const PassValues& values, int32_t row, int32_t column);
