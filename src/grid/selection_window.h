// The grid's axes and the box in grid indices.
#pragma once

#include <cstdint>

struct RunState;

// Rows and columns are true grid indices (rows 1..360 north to south, columns 1..720 west to east).
// A last index that no grid line matched is 0; a first index that none matched lies one past the grid
// (row 361, column 721), so the range is empty. Counts are never negative.
struct SelectionWindow {
  int32_t rowFirst = 0;
  int32_t rowLast = 0;
  int32_t rowCount = 0;
  bool crossesDateLine = false;
  int32_t colFirst = 0;
  int32_t colLast = 0;
  int32_t colCount1 = 0;
  int32_t colFirst2 = 0;
  int32_t colLast2 = 0;
  int32_t colCount2 = 0;
};

inline constexpr int kGridColumns = 720;
inline constexpr int kGridRows = 360;

// Fills the axes, the window, cellsDefined and the span's recordsToSkip and yearCount.
void computeSelectionWindow(RunState& state);
