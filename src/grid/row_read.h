// Applying the row read format to one record: the box columns of a grid row as single-precision values.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// One edit item of the format: skip `count` characters, or read `count` six-character fields.
struct RowReadItem {
  int32_t count = 0;
  bool skip = false;
};

// The format text taken apart once per run, or the items of a row read laid out directly.
struct RowReadPlan {
  bool valid = false;  // false: not a row read format, a repeat count of 0, or too few fields
  std::vector<RowReadItem> items;
  int64_t valueCount = 0;  // values one row read delivers
  int64_t reach = 0;       // characters of a record a row read can look at
};

// Parses a format such as "(2040x,60f6.2)" (blanks ignored, letters in either case, a count of 1
// when none is given) for a read that fills `valueCount` values. The plan is invalid when the text
// holds anything but counted X and F6.2 items, when any repeat count is 0, or when its fields do
// not fill the values.
RowReadPlan parseRowReadFormat(std::string_view text, int64_t valueCount);

// The plan of a row read that takes the given items, all of whose fields it uses.
RowReadPlan planRowRead(std::vector<RowReadItem> items);

// Walks a valid plan over the record's characters and converts every field it takes into
// values[0 .. plan.valueCount). Positions never pass the record's end; a field cut short by the end
// reads as if padded with blanks; a comma ends a field early and the next field starts after it.
// Returns false when a field is not a number; `failedValue` (when given) then holds its index.
bool readRow(const RowReadPlan& plan, std::string_view record, float* values, int64_t* failedValue = nullptr);
