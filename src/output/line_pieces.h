// Putting together output lines whose items all have fixed widths, piece by piece.
#pragma once

#include <cstring>

#include "text/field_format.h"
#include "text/fixed_text.h"

// Places all of `text` at `at` and returns the position after it.
template <int L>
char* place(char* at, const FixedText<L>& text) {
  std::memcpy(at, text.chars, L);
  return at + L;
}

// Places `count` blanks at `at` and returns the position after them.
inline char* blanks(char* at, int count) {
  std::memset(at, ' ', static_cast<size_t>(count));
  return at + count;
}

// The start that the time-series header line and the cell list line share, "(1x,2f9.3,4x,a": the
// cell's centre and the data set's tag. Returns the position after it.
inline char* placeCellStart(char* at, double longitude, double latitude, const FixedText<13>& dataSetTag) {
  at = blanks(at, 1);
  formatReal(at, longitude, 9, 3);
  formatReal(at + 9, latitude, 9, 3);
  return place(blanks(at + 18, 4), dataSetTag);
}
