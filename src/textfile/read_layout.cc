/*
 * Decides which grid rows one pass reads, with which row read, and where each value lands among
 * one month's values. Both builders fill the reads and rows, and then indexRows numbers the values
 * row after row and maps each grid row to its place. valueIndex and boxIndex find a cell by
 * walking its row's column ranges in the order the read delivers them.
 */
#include "textfile/read_layout.h"

#include <algorithm>

#include "grid/cell_values.h"
#include "textfile/field.h"

namespace {

// Rows must come in ascending grid order, as both builders add them: the last row sizes rowIndex,
// and each row's values start where the previous row's column counts end.
void indexRows(ReadLayout& layout) {
  const int32_t lastRow = layout.rows.empty() ? 0 : layout.rows.back().row;
  layout.rowIndex.assign(static_cast<size_t>(lastRow) + 1, -1);
  int64_t value = 0;
  for (size_t r = 0; r < layout.rows.size(); ++r) {
    ReadRow& row = layout.rows[r];
    layout.rowIndex[row.row] = static_cast<int32_t>(r);
    row.firstValue = value;
    for (const ColumnRange& range : layout.reads[row.read].columns) value += range.count;
  }
  layout.valueCount = value;
}

}  // namespace

ReadLayout layoutForWindow(const SelectionWindow& w, RowReadPlan plan) {
  ReadLayout layout;
  // Every window row shares this single read, which is why each row is added with read index 0.
  RowRead& read = layout.reads.emplace_back();
  read.plan = std::move(plan);
  read.columns.push_back({w.colFirst, std::max(0, w.colCount1)});
  if (w.crossesDateLine) read.columns.push_back({w.colFirst2, std::max(0, w.colCount2)});
  for (int32_t row = w.rowFirst; row <= w.rowLast; ++row) layout.rows.push_back({row, 0, 0});
  indexRows(layout);
  return layout;
}

ReadLayout layoutForColumns(const std::vector<std::vector<ColumnRange>>& columnsOfRow) {
  ReadLayout layout;
  for (int32_t row = 1; row < static_cast<int32_t>(columnsOfRow.size()); ++row) {
    std::vector<ColumnRange> wanted;
    for (const ColumnRange& range : columnsOfRow[row]) {
      if (range.count > 0) wanted.push_back(range);
    }
    if (wanted.empty()) continue;
    std::sort(wanted.begin(), wanted.end(),
              [](const ColumnRange& a, const ColumnRange& b) { return a.first < b.first; });
    RowRead read;
    std::vector<RowReadItem> items;
    // Grid columns start at 1, so a range starting at column 1 needs no skip item before it.
    int32_t next = 1;  // the first column not yet passed
    for (const ColumnRange& range : wanted) {
      const int32_t end = range.first + range.count;
      if (!read.columns.empty() && range.first <= next) {
        // Touches or overlaps the range before it: that range grows.
        if (end > next) {
          const int32_t more = end - next;
          read.columns.back().count += more;
          items.back().count += more;
          next = end;
        }
        continue;
      }
      // The skip is in characters, not columns. Sorted ranges {3,2},{4,3},{10,1} give a skip of
      // 12, then 4 values (the second range grows the first), then a skip of 18, then 1 value.
      if (range.first > next) items.push_back({(range.first - next) * static_cast<int32_t>(kFieldWidth), true});
      items.push_back({range.count, false});
      read.columns.push_back(range);
      next = end;
    }
    read.plan = planRowRead(std::move(items));
    layout.rows.push_back({row, static_cast<int32_t>(layout.reads.size()), 0});
    layout.reads.push_back(std::move(read));
  }
  indexRows(layout);
  return layout;
}

int64_t valueIndex(const ReadLayout& layout, int32_t row, int32_t column) {
  if (row < 1 || row >= static_cast<int32_t>(layout.rowIndex.size())) return -1;
  const int32_t r = layout.rowIndex[row];
  if (r < 0) return -1;
  const ReadRow& readRow = layout.rows[r];
  int64_t offset = readRow.firstValue;
  for (const ColumnRange& range : layout.reads[readRow.read].columns) {
    // Offsets follow the delivery order: with columns {3,4},{10,1} and firstValue 20, column 10
    // gives 24.
    if (column >= range.first && column < range.first + range.count) return offset + (column - range.first);
    offset += range.count;
  }
  return -1;
}

int64_t boxIndex(const CellValues& v, int row, int column) { return valueIndex(*v.layout, row, column); }
