// A slow, independent reference for the F and I edits: the exact decimal expansion of a
// single-precision value, worked digit by digit as the rules describe.
#pragma once

#include <cstdint>
#include <string>

// The F edit of `value` in `width` columns with `decimals` decimals.
std::string referenceFixed(float value, int width, int decimals);

// The I edit of `value` in `width` columns.
std::string referenceInteger(int32_t value, int width);
