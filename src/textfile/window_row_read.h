// The row read of a box: which characters of a record hold the box's columns.
#pragma once

#include <cstdint>

#include "grid/selection_window.h"
#include "textfile/row_read.h"

// The read of one record of a grid of `gridColumns` six-character fields for the window: the columns
// west of the box are passed over, then segment 1 is read; across the 180-degree meridian segment 1
// starts at the record's first field and segment 2 ends at its last, the columns between them passed
// over. Every count is a five-digit count as the reader's format notation writes it; a count of 0 or
// one too wide for five digits makes the read unusable (the plan is not valid), and the reader then
// fails at the first row it reads.
RowReadPlan planWindowRowRead(const SelectionWindow& w, int32_t gridColumns);
