// Values held as hundredths in 16 bits: every value of the data file's own 'sdd.dd' shape up to
// +-327.67. A value held this way is exactly fromHundredths(h); kNotHundredths marks the values that
// no hundredths give exactly.
#pragma once

#include <cstdint>

inline constexpr int16_t kNotHundredths = INT16_MIN;
inline constexpr int32_t kMaxHundredths = INT16_MAX;

inline float fromHundredths(int16_t h) { return static_cast<float>(h) / 100.0f; }

// The hundredths of `value`, or kNotHundredths when no hundredths give it exactly (NaN, infinities,
// more decimals, too large). A zero of either sign gives 0.
inline int16_t toHundredths(float value) {
  if (!(value >= -327.67f && value <= 327.67f)) return kNotHundredths;
  const double scaled = static_cast<double>(value) * 100.0;
  const int32_t h = static_cast<int32_t>(scaled + (scaled < 0 ? -0.5 : 0.5));
  return fromHundredths(static_cast<int16_t>(h)) == value ? static_cast<int16_t>(h) : kNotHundredths;
}
