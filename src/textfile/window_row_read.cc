/*
 * Turns a selection window into a row read plan. The plan is either a skip over the columns west
 * of the box followed by one read, or, across the date line, a read, a skip over the columns
 * between the segments, and a second read.
 */
#include "textfile/window_row_read.h"

#include "grid/data_file_layout.h"

namespace {

constexpr int32_t kLargestCount = 99999;

}  // namespace

RowReadPlan planWindowRowRead(const SelectionWindow& w, int32_t gridColumns) {
  const int32_t recordCharacters = gridColumns * kFieldWidth;
  std::vector<RowReadItem> items;
  if (!w.crossesDateLine) {
    // Columns west of the box are skipped; a box from column 1 has nothing to skip.
    const int32_t skippedColumns = w.colFirst - 1;
    if (skippedColumns > 0) items.push_back({skippedColumns * kFieldWidth, true});
    items.push_back({w.colCount1, false});
  } else {
    items.push_back({w.colCount1, false});
    const int32_t gap = gridColumns - w.colCount1 - w.colCount2;
    // Skips the gap's characters: 720 columns with segments of 10 and 20 skip 690 fields.
    if (gap > 0) items.push_back({recordCharacters - (w.colCount1 + w.colCount2) * kFieldWidth, true});
    items.push_back({w.colCount2, false});
  }
  bool usable = true;
  for (const RowReadItem& item : items) usable = usable && item.count > 0 && item.count <= kLargestCount;
  const int64_t valueCount = int64_t{w.colCount1} + (w.crossesDateLine ? w.colCount2 : 0);
  return planRowRead(std::move(items), valueCount, usable);
}
