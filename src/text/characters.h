// Characters and digits of decimal texts, for every reader and writer of numbers.
#pragma once

#include "text/ascii.h"

// The letters that may start the exponent of a real: E, D and Q in either case.
constexpr bool isExponentLetter(char c) {
  const char l = lower(c);
  return l == 'e' || l == 'd' || l == 'q';
}

// 10^0 .. 10^12, each exact in a double.
inline constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
