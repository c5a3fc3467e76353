// The I and F edits: one field of exactly `width` characters, without allocation or printf.
#pragma once

#include <cstdint>

// Integer right-justified in `width` columns; asterisks when sign and digits do not fit.
void formatInteger(char* out, int32_t value, int width);

// Fixed point with `decimals` decimals in `width` columns, rounded half away from zero on the exact
// decimal value of the single-precision number; asterisks when too wide; NaN and INF spelled out;
// no minus sign on a value that rounds to zero.
void formatReal(char* out, float value, int width, int decimals);
