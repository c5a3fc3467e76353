/*
 * Marks one grid row of a first-month record as land or sea, reading all its fields through a
 * single whole-row plan and writing one byte per cell into the row-major grid.
 */
#include "textfile/first_month_land.h"

#include <array>

#include "grid/data_file_layout.h"
#include "grid/missing_value.h"
#include "textfile/row_read.h"

namespace {

// Built on first use and shared by every row, so the plan is made once.
const RowReadPlan& wholeRow() {
  static const RowReadPlan plan = planRowRead({{kGridColumns, false}});
  return plan;
}

}  // namespace

size_t landRecordReach() { return static_cast<size_t>(wholeRow().reach); }

void markLandRow(std::vector<uint8_t>& land, int32_t row, std::string_view record) {
  std::array<float, kGridColumns> values;
  // A row number outside 1..360 or a record that does not read returns without writing anything,
  // leaving the row as it was.
  if (row < 1 || row > kGridRows || !readRow(wholeRow(), record, values.data())) return;
  uint8_t* const out = land.data() + static_cast<size_t>(row - 1) * kGridColumns;
  for (int32_t c = 0; c < kGridColumns; ++c) out[c] = values[c] != MISSING_VALUE;
}
