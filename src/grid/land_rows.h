// Reading only the land cells of a box row, for the months after the first.
//
// Once January of the first year has decided which cells are land, a row read still has to take
// every field of the box (a field that is not a number ends the run, land or sea), but only the land
// fields are kept. In the data file's own shape that is cheap: land fields read 'sdd.dd', the sea
// reads "-99.99" in every field, so runs of sea fields are checked with one comparison and only the
// land fields are converted. Any record that is not in that shape goes through the exact row read.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "grid/row_read.h"

// A stretch of consecutive fields of one record that all go to consecutive stored slots, or that
// are all not stored (firstSlot -1).
struct LandRowRun {
  int32_t position;  // of the first field in the record
  int32_t fields;
  int32_t firstSlot;
};

struct LandRows {
  std::vector<LandRowRun> runs;    // the runs of every box row, one row after the other
  std::vector<int32_t> rowStart;   // per box row: its first run; one more entry at the end
  std::vector<int32_t> skipStart;  // character ranges the format passes over, the same in every row
  std::vector<int32_t> skipEnd;
  int64_t reach = 0;               // characters of a record the row read looks at
  // Every character up to `reach` is a field, so a record read as it lies checks them all.
  bool fieldsOnly = false;
};

// Lays out the runs of `rowCount` box rows for a valid plan. `valueSlot(row, k)` is the stored slot of
// value k of the row read of box row `row` (0-based), or -1 when that value is not stored.
template <typename SlotOf>
LandRows planLandRows(const RowReadPlan& plan, int32_t rowCount, SlotOf valueSlot) {
  LandRows rows;
  rows.reach = plan.reach;
  // Where each value lies: the positions of a row read of a record that is long enough.
  std::vector<int32_t> position;
  int64_t at = 0;
  for (int k = 0; k < plan.itemCount && static_cast<int64_t>(position.size()) < plan.valueCount; ++k) {
    const RowReadItem& item = plan.items[k];
    if (item.skip) {
      rows.skipStart.push_back(static_cast<int32_t>(at));
      at += item.count;
      rows.skipEnd.push_back(static_cast<int32_t>(at));
      continue;
    }
    for (int32_t f = 0; f < item.count && static_cast<int64_t>(position.size()) < plan.valueCount; ++f) {
      position.push_back(static_cast<int32_t>(at));
      at += 6;
    }
  }
  rows.fieldsOnly = rows.skipStart.empty() && static_cast<int64_t>(position.size()) * 6 == rows.reach;
  for (int32_t r = 0; r < rowCount; ++r) {
    rows.rowStart.push_back(static_cast<int32_t>(rows.runs.size()));
    for (size_t k = 0; k < position.size(); ++k) {
      const int32_t slot = valueSlot(r, static_cast<int64_t>(k));
      if (k > 0) {
        LandRowRun& last = rows.runs.back();
        const bool adjoins = position[k] == last.position + 6 * last.fields;
        const bool sameKind = (slot < 0) == (last.firstSlot < 0);
        const bool nextSlot = slot < 0 || slot == last.firstSlot + last.fields;
        if (adjoins && sameKind && nextSlot) {
          ++last.fields;
          continue;
        }
      }
      rows.runs.push_back({position[k], 1, slot});
    }
  }
  rows.rowStart.push_back(static_cast<int32_t>(rows.runs.size()));
  return rows;
}

// Reads box row `row` from a record as it lies in the file (up to its line feed) when the record is
// in the data file's own shape: long enough for the whole read, every stored field 'sdd.dd' (as
// fieldHundredths takes it), every other field exactly "-99.99", and no carriage return or tab among
// the characters passed over. Then each stored field's value goes to out[slot], as hundredths or as
// a single-precision value, and the result is true. Otherwise returns false; stores already made
// hold what the exact row read gives too.
bool readLandRow(const LandRows& rows, int32_t row, std::string_view record, int16_t* out);
bool readLandRow(const LandRows& rows, int32_t row, std::string_view record, float* out);
