// What one pass read, whichever source read it: the span, and for every cell of its layout whether
// the cell has values and its series. A source keeps them in one of two forms and hands out this
// view of them, which holds until the source is closed.
#pragma once

#include <cstdint>

#include "grid/cell_values.h"
#include "grid/series_store.h"
#include "textfile/read_layout.h"

struct PassValues {
  const ReadLayout* layout = nullptr;
  // Month by month in one block, in the file's own order: the text file's pass.
  const CellValues* cellValues = nullptr;
  // One series per value of the layout: a pass that reads the file cell by cell (netCDF).
  const SeriesStore* seriesStore = nullptr;
  int32_t yrmin = 0;       // the span: its first year
  int32_t yearCount = 0;   // and how many years
  bool hundredths = true;  // the values are the text file's hundredths (see RegionData::hundredths)
};

// Whether cell (row, column) of the layout has values. In the text file the first month of the span
// decides (its sea marker says sea, a NaN counts as land), as it does for the interactive program; in a
// netCDF file a cell has values when any month of the span has one.
bool hasValues(const PassValues& values, int32_t row, int32_t column);

// The series of a cell that has values (and, in the text file, was kept after the first month).
CellSeries seriesOfCell(const PassValues& values, int32_t row, int32_t column);

// Whether the values lie in a file rather than in memory (see CellValues::spillAbove): the writers
// then take a region's values as a copy of their own, one region at a time.
bool valuesInFile(const PassValues& values);
