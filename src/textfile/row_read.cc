/*
 * Reads one fixed-width text record into floats, following a plan of skip and read items.
 * planRowRead builds the plan once, and measurePlan records how far into a record the read reaches
 * and whether the read items supply valueCount values. readRow then walks the plan for each
 * record. It converts whole fields directly, and gives fields cut short by the record's end or a
 * comma blank padding through convertShortField.
 */
#include "textfile/row_read.h"

#include <algorithm>
#include <cstring>

#include "textfile/field.h"

namespace {

// A field that is cut short by the record's end or a comma reads as if padded with blanks.
bool convertShortField(const char* chars, size_t length, float& value) {
  // Callers pass at most kFieldWidth characters; a length of 0 yields an all-blank field.
  char field[kFieldWidth];
  std::memset(field, ' ', kFieldWidth);
  if (length > 0) std::memcpy(field, chars, length);
  return convertField(field, value);
}

// How far into a record the read can get (its last field ends there), and whether its fields fill
// the values.
void measurePlan(RowReadPlan& plan) {
  const int64_t valueCount = plan.valueCount;
  int64_t taken = 0;
  int64_t position = 0;
  // Stops once valueCount values are taken, so skips after the last needed field add nothing to
  // reach: skip 12 then read 3 gives reach 12 + 3 * kFieldWidth.
  for (size_t k = 0; k < plan.items.size() && taken < valueCount; ++k) {
    const RowReadItem& item = plan.items[k];
    if (item.skip) {
      position += item.count;
    } else {
      const int64_t n = std::min<int64_t>(item.count, valueCount - taken);
      position += n * kFieldWidth;
      taken += n;
    }
  }
  plan.reach = position;
  plan.valid = taken == valueCount;
}

}  // namespace

RowReadPlan planRowRead(std::vector<RowReadItem> items) {
  RowReadPlan plan;
  plan.items = std::move(items);
  for (const RowReadItem& item : plan.items) {
    // valueCount counts every read field, so this plan uses all of its fields.
    if (!item.skip) plan.valueCount += item.count;
  }
  measurePlan(plan);
  return plan;
}

RowReadPlan planRowRead(std::vector<RowReadItem> items, int64_t valueCount, bool usable) {
  RowReadPlan plan;
  plan.items = std::move(items);
  plan.valueCount = valueCount;
  measurePlan(plan);
  plan.valid = plan.valid && usable;
  return plan;
}

bool readRow(const RowReadPlan& plan, std::string_view record, float* values, int64_t* failedValue) {
  const char* chars = record.data();
  const size_t length = record.size();
  float* const first = values;
  // Reports the field that is not a number.
  const auto fail = [&] {
    // values has already moved past the failed field, hence the -1.
    if (failedValue != nullptr) *failedValue = values - 1 - first;
    return false;
  };
  size_t position = 0;
  int64_t remaining = plan.valueCount;
  for (size_t k = 0; k < plan.items.size() && remaining > 0; ++k) {
    const RowReadItem& item = plan.items[k];
    if (item.skip) {
      // Clamped so position never exceeds length, which keeps length - position below from
      // wrapping.
      position = std::min(position + static_cast<size_t>(item.count), length);
      continue;
    }
    const int64_t n = std::min<int64_t>(item.count, remaining);
    remaining -= n;
    const size_t span = static_cast<size_t>(n) * kFieldWidth;
    if (span > 0 && position + span <= length && std::memchr(chars + position, ',', span) == nullptr) {
      // Whole fields, one after another: the common case.
      const char* field = chars + position;
      for (int64_t f = 0; f < n; ++f, field += kFieldWidth) {
        if (!convertField(field, *values++)) return fail();
      }
      position += span;
      continue;
    }
    // One field at a time. With six-character fields, reading two from "1.5,2" first sees min(6,
    // 5) = 5 characters and takes "1.5" up to the comma, moving to position 4; it then takes "2"
    // and ends at position 5.
    for (int64_t f = 0; f < n; ++f) {
      const size_t available = std::min<size_t>(kFieldWidth, length - position);
      const char* start = chars + position;
      const char* comma = available > 0 ? static_cast<const char*>(std::memchr(start, ',', available)) : nullptr;
      const size_t taken = comma != nullptr ? static_cast<size_t>(comma - start) : available;
      if (!convertShortField(start, taken, *values++)) return fail();
      position += comma != nullptr ? taken + 1 : taken;
    }
  }
  return true;
}
