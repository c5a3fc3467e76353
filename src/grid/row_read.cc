/*
 * Turns a format text of counted X and F6.2 items into a plan of skip and read steps, then walks
 * that plan over one record. Both plan builders end in measurePlan, which sets reach and valid.
 * readRow converts whole six-character fields directly and reads field by field when a record is
 * short or holds a comma.
 */
#include "grid/row_read.h"

#include <algorithm>
#include <cstring>

#include "grid/field.h"
#include "text/characters.h"

namespace {


// Takes the items of the text apart; false when the text is not a list of counted X and F6.2 items.
bool parseItems(std::string_view text, RowReadPlan& plan) {
  // Blanks are dropped and letters lowered while copying, so the checks below compare lowercase
  // only; at most 128 characters are kept.
  char c[128];
  size_t n = 0;
  for (const char ch : text) {
    if (ch != ' ' && n < sizeof c) c[n++] = lower(ch);
  }
  size_t i = 0;
  if (i == n || c[i] != '(') return false;
  ++i;
  bool zeroCount = false;
  for (;;) {
    if (i == n) return false;
    if (c[i] == ')') break;
    if (c[i] == ',') {
      ++i;
      continue;
    }
    int64_t count = 1;
    if (isDigit(c[i])) {
      count = 0;
      while (i < n && isDigit(c[i])) {
        count = count * 10 + (c[i++] - '0');
        // The cap keeps the count within int32_t for the cast below.
        if (count > 1000000000) return false;
      }
    }
    // A zero count is still parsed to the end; it only makes the final result false.
    if (count == 0) zeroCount = true;
    if (i == n) return false;
    RowReadItem& item = plan.items.emplace_back();
    item.count = static_cast<int32_t>(count);
    if (c[i] == 'x') {
      item.skip = true;
      ++i;
    } else if (c[i] == 'f' && n - i >= 4 && c[i + 1] == '6' && c[i + 2] == '.' && c[i + 3] == '2') {
      item.skip = false;
      i += 4;
    } else {
      return false;
    }
  }
  return !zeroCount;
}

// A field that is cut short by the record's end or a comma reads as if padded with blanks.
bool convertShortField(const char* chars, size_t length, float& value) {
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
  // Items after the values are filled add nothing: "(2040x,60f6.2)" for 60 values reaches 2040 +
  // 60 * 6 = 2400 characters.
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

RowReadPlan parseRowReadFormat(std::string_view text, int64_t valueCount) {
  RowReadPlan plan;
  plan.valueCount = valueCount;
  if (valueCount < 0 || !parseItems(text, plan)) return plan;
  measurePlan(plan);
  return plan;
}

RowReadPlan planRowRead(std::vector<RowReadItem> items) {
  RowReadPlan plan;
  plan.items = std::move(items);
  for (const RowReadItem& item : plan.items) {
    if (!item.skip) plan.valueCount += item.count;
  }
  measurePlan(plan);
  return plan;
}

bool readRow(const RowReadPlan& plan, std::string_view record, float* values, int64_t* failedValue) {
  const char* chars = record.data();
  const size_t length = record.size();
  float* const first = values;
  // Reports the field that is not a number.
  const auto fail = [&] {
    // values has already moved past the failed field, hence the -1: after the third field it
    // points at first + 3, giving index 2.
    if (failedValue != nullptr) *failedValue = values - 1 - first;
    return false;
  };
  size_t position = 0;
  int64_t remaining = plan.valueCount;
  for (size_t k = 0; k < plan.items.size() && remaining > 0; ++k) {
    const RowReadItem& item = plan.items[k];
    if (item.skip) {
      // A skip past the record's end stops at the end, so later fields read as blank-padded.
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
    for (int64_t f = 0; f < n; ++f) {
      // position never exceeds length here, so at the end available is 0 and the field is all
      // blanks.
      const size_t available = std::min<size_t>(kFieldWidth, length - position);
      const char* start = chars + position;
      const char* comma =
          available > 0 ? static_cast<const char*>(std::memchr(start, ',', available)) : nullptr;
      const size_t taken = comma != nullptr ? static_cast<size_t>(comma - start) : available;
      if (!convertShortField(start, taken, *values++)) return fail();
      // The comma is consumed: with "1.5,2.25" the first field takes 3 characters and the next
      // starts at position 4.
      position += comma != nullptr ? taken + 1 : taken;
    }
  }
  return true;
}
