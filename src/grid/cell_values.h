// The values read from the data file, held for the cells of the box only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "grid/hundredths.h"

// Values are kept in file order (month-major): for each month of the span, one value per stored
// cell. January of the first year is also kept for every cell of the box, since the land test needs it.
// Only land cells are stored: a cell is land unless its January value of the first year equals
// MISSING_VALUE (NaN counts as land), and no later value of a sea cell is ever looked at.
//
// The data file writes every value as 'sdd.dd', so the stored values are held as hundredths in 16
// bits: half the memory of single-precision values, and the time-series file prints each one with a
// table look-up. The first value that hundredths cannot hold exactly turns the whole block into
// single-precision values, and from then on values are stored as read.
struct CellValues {
  // The box in true grid indices; segment 2 is empty unless the box crosses the date line.
  int32_t rowFirst = 0;
  int32_t rowCount = 0;
  int32_t colFirst1 = 0;
  int32_t colCount1 = 0;
  int32_t colFirst2 = 0;
  int32_t colCount2 = 0;
  int32_t yearCount = 0;

  float* firstMonth = nullptr;    // January of the first year, per box cell
  int32_t* storedSlot = nullptr;  // per box cell: its place among the stored cells, -1 when not stored
  // The stored values: [((yearSlot-1)*12 + (month-1)) * storedCells + slot] of one of the two forms;
  // `hundredths` is set while the block holds hundredths, `values` once it holds the values themselves.
  int16_t* hundredths = nullptr;
  float* values = nullptr;
  int64_t storedCells = 0;

  // The memory mapping that holds the stored values (held for the whole run; tests give it back).
  void* mapping = nullptr;
  size_t mappingBytes = 0;
};

// Position of grid cell (row, column) within the box, row by row, segment 1 before segment 2.
inline int64_t boxIndex(const CellValues& v, int row, int column) {
  const int64_t boxColumns = v.colCount1 + v.colCount2;
  const int64_t inRow = (column >= v.colFirst1 && column < v.colFirst1 + v.colCount1)
                            ? column - v.colFirst1
                            : v.colCount1 + (column - v.colFirst2);
  return (row - v.rowFirst) * boxColumns + inRow;
}

// The value of (yearSlot, month, row, column), for a cell of the box that is stored.
inline float cellValue(const CellValues& v, int yearSlot, int month, int row, int column) {
  const int64_t slot = v.storedSlot[boxIndex(v, row, column)];
  const int64_t at = ((yearSlot - 1) * 12 + (month - 1)) * v.storedCells + slot;
  return v.hundredths != nullptr ? fromHundredths(v.hundredths[at]) : v.values[at];
}

// The value the land test looks at: January of the first year, held for every cell of the box.
inline float firstValue(const CellValues& v, int row, int column) {
  return v.firstMonth[boxIndex(v, row, column)];
}

// The monthly series of one stored cell: month k of the span (0-based) is at [k * stride] of
// whichever of the two pointers is set.
struct CellSeries {
  const int16_t* hundredths;
  const float* values;
  int64_t stride;
};

inline CellSeries cellSeries(const CellValues& v, int row, int column) {
  const int64_t slot = v.storedSlot[boxIndex(v, row, column)];
  if (v.hundredths != nullptr) return {v.hundredths + slot, nullptr, v.storedCells};
  return {nullptr, v.values + slot, v.storedCells};
}
