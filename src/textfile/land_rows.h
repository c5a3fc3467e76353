// Reading only the land cells of a box row, for the months after the first.
//
// Once January of the first year has decided which cells are land, a row read still has to take
// every field it reads (a field that is not a number ends the run, land or sea), but only the land
// fields are kept. In the data file's own shape that is cheap: land fields read 'sdd.dd', the sea
// reads "-99.99" in every field, so runs of sea fields are checked with one comparison and only the
// land fields are converted. Any record that is not in that shape goes through the exact row read.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "grid/cell_values.h"
#include "textfile/row_read.h"

// A stretch of consecutive fields of one record that all go to consecutive stored slots, or that are
// all sea (firstSlot kSeaCell) and only checked.
struct LandRowRun {
  int32_t position;  // of the first field in the record
  int32_t fields;
  int32_t firstSlot;
};

// Where one box row's runs and passed-over character ranges are.
struct LandRow {
  int32_t firstRun = 0;
  int32_t endRun = 0;
  int32_t firstSkip = 0;
  int32_t endSkip = 0;
  int64_t reach = 0;  // characters of a record the row read looks at
};

struct LandRows {
  std::vector<LandRowRun> runs;    // the runs of every box row, one row after the other
  std::vector<int32_t> skipStart;  // character ranges the row reads pass over, one row after the other
  std::vector<int32_t> skipEnd;
  std::vector<LandRow> rows;
};

// Characters from..to of the row being added are passed over; one range with the one before it when
// they touch.
inline void passOver(LandRows& rows, const LandRow& row, int64_t from, int64_t to) {
  if (static_cast<int32_t>(rows.skipEnd.size()) > row.firstSkip && rows.skipEnd.back() == from) {
    rows.skipEnd.back() = static_cast<int32_t>(to);
    return;
  }
  rows.skipStart.push_back(static_cast<int32_t>(from));
  rows.skipEnd.push_back(static_cast<int32_t>(to));
}

// Adds the next box row, read with the valid `plan`. `valueSlot(k)` is the stored slot of value k of
// its row read, or kSeaCell, or kPassedOver: that field's characters are passed over like those the
// row read skips.
template <typename SlotOf>
void addLandRow(LandRows& rows, const RowReadPlan& plan, SlotOf valueSlot) {
  LandRow row;
  row.reach = plan.reach;
  row.firstSkip = static_cast<int32_t>(rows.skipStart.size());
  row.firstRun = static_cast<int32_t>(rows.runs.size());
  // Where each value lies: the positions of a row read of a record that is long enough.
  int64_t taken = 0;
  int64_t at = 0;
  for (size_t i = 0; i < plan.items.size() && taken < plan.valueCount; ++i) {
    const RowReadItem& item = plan.items[i];
    if (item.skip) {
      passOver(rows, row, at, at + item.count);
      at += item.count;
      continue;
    }
    for (int32_t f = 0; f < item.count && taken < plan.valueCount; ++f, ++taken, at += 6) {
      const int32_t slot = valueSlot(taken);
      const int32_t position = static_cast<int32_t>(at);
      if (slot == kPassedOver) {
        passOver(rows, row, at, at + 6);
        continue;
      }
      if (static_cast<int32_t>(rows.runs.size()) > row.firstRun) {
        LandRowRun& last = rows.runs.back();
        const bool adjoins = position == last.position + 6 * last.fields;
        const bool sameKind = (slot < 0 ? slot : 0) == (last.firstSlot < 0 ? last.firstSlot : 0);
        const bool nextSlot = slot < 0 || slot == last.firstSlot + last.fields;
        if (adjoins && sameKind && nextSlot) {
          ++last.fields;
          continue;
        }
      }
      rows.runs.push_back({position, 1, slot});
    }
  }
  row.endSkip = static_cast<int32_t>(rows.skipStart.size());
  row.endRun = static_cast<int32_t>(rows.runs.size());
  rows.rows.push_back(row);
}

// `rowCount` box rows all read with the same plan; `valueSlot(row, k)` as above for box row `row`.
template <typename SlotOf>
LandRows planLandRows(const RowReadPlan& plan, int32_t rowCount, SlotOf valueSlot) {
  LandRows rows;
  for (int32_t r = 0; r < rowCount; ++r) addLandRow(rows, plan, [&](int64_t k) { return valueSlot(r, k); });
  return rows;
}

// Reads box row `row` from a record as it lies in the file (up to its line feed) when the record is
// in the data file's own shape: long enough for the whole read, every stored or kept-out land field
// 'sdd.dd' (as fieldHundredths takes it), every sea field exactly "-99.99", and no carriage return or
// tab among the characters passed over. Then each stored field's value goes to out[slot], as
// hundredths or as a single-precision value, and the result is true. Otherwise returns false; stores
// already made hold what the exact row read gives too.
bool readLandRow(const LandRows& rows, int32_t row, std::string_view record, int16_t* out);
bool readLandRow(const LandRows& rows, int32_t row, std::string_view record, float* out);
