// Which cells one pass over the data file reads: the grid rows it reads and, for each, the row read
// that takes its wanted columns out of the record and where those values belong.
#pragma once

#include <cstdint>
#include <vector>

#include "grid/selection_window.h"
#include "textfile/row_read.h"

// Grid columns first .. first + count - 1.
struct ColumnRange {
  int32_t first = 0;
  int32_t count = 0;
};

// One way of reading a box row: the row read and the grid columns its values belong to, in the
// order it delivers them.
struct RowRead {
  RowReadPlan plan;
  std::vector<ColumnRange> columns;
};

struct ReadRow {
  int32_t row = 0;         // grid row
  int32_t read = 0;        // index of its RowRead
  int64_t firstValue = 0;  // index of its first value among the values of one month
};

struct ReadLayout {
  std::vector<RowRead> reads;
  std::vector<ReadRow> rows;      // ascending grid rows
  int64_t valueCount = 0;         // values read in one month
  std::vector<int32_t> rowIndex;  // per grid row from 1: its place in rows, -1 when not read
};

// The dialog's box: every row of the window read with `plan`, which delivers segment 1 and then,
// across the 180-degree meridian, segment 2. The window's ranges lie inside the grid whatever the
// bounds (an empty range is carried as a count of 0), so the columns need no clamping.
ReadLayout layoutForWindow(const SelectionWindow& w, RowReadPlan plan);

// Any cells: `columnsOfRow[row]` (rows from 1) lists the wanted columns of each grid row; ranges may
// overlap and come in any order. Each row read takes the merged ranges west to east and passes over
// the characters between them.
ReadLayout layoutForColumns(const std::vector<std::vector<ColumnRange>>& columnsOfRow);

// The index of (row, column) among the values of one month, or -1 when the pass does not read it.
int64_t valueIndex(const ReadLayout& layout, int32_t row, int32_t column);
