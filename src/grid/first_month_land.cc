/*
 * Fills a 720 x 360 land mask from the data file's next 360 records, one record per grid row,
 * marking a cell 1 when its value differs from the sea marker.
 */
#include "grid/first_month_land.h"

#include "dialog/run_state.h"
#include "grid/field.h"
#include "grid/records.h"
#include "grid/row_read.h"

bool readFirstMonthLand(int fd, std::vector<uint8_t>& land) {
  // Every cell starts as sea, so the rows never reached after an early end stay 0.
  land.assign(static_cast<size_t>(kGridRows) * kGridColumns, 0);
  const RowReadPlan plan = planRowRead({{kGridColumns, false}});
  RecordReader reader;
  openRecordReader(reader, fd, static_cast<size_t>(plan.reach));
  std::vector<float> values(kGridColumns);
  bool complete = true;
  for (int32_t row = 1; row <= kGridRows; ++row) {
    std::string_view record;
    if (!nextRecordPrefix(reader, record)) {
      complete = false;
      break;
    }
    // A row that does not read is left as sea: the picture is only a backdrop.
    if (!readRow(plan, record, values.data())) continue;
    uint8_t* const out = land.data() + static_cast<size_t>(row - 1) * kGridColumns;
    // A NaN value is not equal to the marker, so it counts as land.
    for (int32_t c = 0; c < kGridColumns; ++c) out[c] = values[c] != MISSING_VALUE;
  }
  closeRecordReader(reader);
  return complete;
}
