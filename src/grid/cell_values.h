// The values read from the data file, held for the cells of the box only.
#pragma once

#include <cstddef>
#include <cstdint>

// Values are kept in file order (month-major): for each month of the span, one value per stored
// cell. January of the first year is also kept for every cell of the box, since the land test needs it.
// Only land cells are stored: a cell is land unless its January value of the first year equals
// MISSING_VALUE (NaN counts as land), and no later value of a sea cell is ever looked at.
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
  float* values = nullptr;        // values[(yearSlot-1)*12 + (month-1)) * storedCells + slot]
  int64_t storedCells = 0;

  // The memory mapping that holds `values` (held for the whole run; tests give it back).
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
  return v.values[((yearSlot - 1) * 12 + (month - 1)) * v.storedCells + slot];
}

// The value the land test looks at: January of the first year, held for every cell of the box.
inline float firstValue(const CellValues& v, int row, int column) {
  return v.firstMonth[boxIndex(v, row, column)];
}

// The monthly series of one stored cell: month k of the span (0-based) is base[k * stride].
struct CellSeries {
  const float* base;
  int64_t stride;
};

inline CellSeries cellSeries(const CellValues& v, int row, int column) {
  const int64_t slot = v.storedSlot[boxIndex(v, row, column)];
  return {v.values + slot, v.storedCells};
}
