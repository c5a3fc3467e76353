// Row reads written in the reader's format notation, "(2040x,60f6.2)", as the tests state them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "support/row_read_text.h"
#include "textfile/row_read.h"

// The plan a format text describes for a read of `valueCount` values: counted X and F6.2 items (blanks
// ignored, letters in either case, a count of 1 when none is given). The plan is invalid when the text
// holds anything else, when any count is 0, or when its fields do not fill the values.
RowReadPlan planFromFormatText(std::string_view text, int64_t valueCount);

// The format text of a plan's items, counts as digits without blanks.
std::string formatTextOf(const RowReadPlan& plan);
