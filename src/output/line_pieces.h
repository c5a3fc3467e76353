// Putting together output lines whose items all have fixed widths, piece by piece.
#pragma once

#include <cstring>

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
