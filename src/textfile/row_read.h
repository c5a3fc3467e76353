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

// The items of a row read, laid out once per run.
struct RowReadPlan {
  bool valid = false;  // false: a count the reader cannot use, or too few fields
  std::vector<RowReadItem> items;
  int64_t valueCount = 0;  // values one row read delivers
  int64_t reach = 0;       // characters of a record a row read can look at
};

// The plan of a row read that takes the given items, all of whose fields it uses.
RowReadPlan planRowRead(std::vector<RowReadItem> items);

// The plan of a read that fills `valueCount` values with the given items; it is valid when `usable`
// and its fields fill the values.
RowReadPlan planRowRead(std::vector<RowReadItem> items, int64_t valueCount, bool usable);

// Walks a valid plan over the record's characters and converts every field it takes into
// values[0 .. plan.valueCount). Positions never pass the record's end; a field cut short by the end
// reads as if padded with blanks; a comma ends a field early and the next field starts after it.
// Returns false when a field is not a number; `failedValue` (when given) then holds its index.
bool readRow(const RowReadPlan& plan, std::string_view record, float* values, int64_t* failedValue = nullptr);
