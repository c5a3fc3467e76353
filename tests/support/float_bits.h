// A float's bits, to compare values exactly: NaN with NaN, -0 apart from +0.
#pragma once

#include <cstdint>
#include <cstring>

inline uint32_t bitsOf(float v) {
  uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}
