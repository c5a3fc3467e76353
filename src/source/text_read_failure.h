// What to tell the user when the pass over the text file ends early: where the file ended or what
// does not read, in the file's own terms (record, month, grid row, characters) and by the regions that
// needed it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "textfile/data_reader.h"

// `readersOf(row, column)` names the regions that need the cell (column 0: any cell of the row), or
// says there is none; `recordLimit` is the pass's limit of a record's length, which a RecordTooLong
// ending names.
std::string describeReadFailure(const ReadOutcome& outcome, const std::string& dataPath,
                                const std::function<std::string(int32_t row, int32_t column)>& readersOf,
                                int64_t recordLimit);
