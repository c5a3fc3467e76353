// The I and F edits: one field of exactly `width` characters, without allocation or printf.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

// Integer right-justified in `width` columns; asterisks when sign and digits do not fit.
void formatInteger(char* out, int32_t value, int width);

// Fixed point with `decimals` decimals in `width` columns, rounded half away from zero on the exact
// decimal value of the number; asterisks when too wide; NaN and INF spelled out; no minus sign on a
// value that rounds to zero. A float gives what its exact value in double precision gives.
void formatRealGeneral(char* out, double value, int width, int decimals);
inline void formatRealGeneral(char* out, float value, int width, int decimals) {
  formatRealGeneral(out, static_cast<double>(value), width, decimals);
}

namespace field_format_detail {
// The integer part 0..999 of an f6.2 field right-justified in three columns, and the column of its
// first digit (a minus sign goes one column further left). Four bytes, read as one word.
struct IntegerPart {
  char text[3];
  int8_t firstDigit;
};
extern const std::array<IntegerPart, 1000> kIntegerParts;
extern const char kDigitPairs[201];
void fillAsterisks(char* out, int width);
}  // namespace field_format_detail

// The same for every width and number of decimals; f6.2, the edit of every value of the time-series
// file, is done inline with table look-ups and no branch on the data's signs or digit counts, which
// are as good as random. Values held as hundredths take their year lines from a table made once; this
// path writes the values of a run that hundredths cannot hold. Such a whole globe: 2.33 s of CPU so,
// 3.84 s with the general path alone (bench/NOTES.md).
namespace field_format_detail {
// The six characters of an f6.2 field of `units` hundredths (below 100000), with a minus sign when
// `minus`; asterisks when they do not fit.
inline void placeHundredths(char* out, unsigned units, bool minus) {
  if (units >= 100000) return fillAsterisks(out, 6);
  const IntegerPart& integer = kIntegerParts[units / 100];
  if (minus && integer.firstDigit == 0) return fillAsterisks(out, 6);
  // The six characters are assembled in one register: integer part, point, two decimals, and the
  // minus sign (when there is one) in the column before the first digit.
  uint32_t integerText;
  std::memcpy(&integerText, integer.text, 4);
  uint16_t fractionText;
  std::memcpy(&fractionText, kDigitPairs + (units % 100) * 2, 2);
  uint64_t field = (integerText & 0xffffffu) | (uint64_t{'.'} << 24) | (uint64_t{fractionText} << 32);
  // A three-digit integer part has no column for a sign; byte 7 (never written) takes it then.
  const unsigned signShift = 8u * (static_cast<unsigned>(integer.firstDigit + 7) % 8u);
  const uint64_t withSign = (field & ~(uint64_t{0xff} << signShift)) | (uint64_t{'-'} << signShift);
  field = minus ? withSign : field;
  std::memcpy(out, &field, 4);
  const uint16_t tail = static_cast<uint16_t>(field >> 32);
  std::memcpy(out + 4, &tail, 2);
}
}  // namespace field_format_detail

inline void formatReal(char* out, float value, int width, int decimals) {
  using namespace field_format_detail;
  const float magnitude = std::fabs(value);
  if (width != 6 || decimals != 2 || !(magnitude < 1000.0f)) return formatRealGeneral(out, value, width, decimals);
  // Exact: a 24-bit significand times 100 fits a double's 53 bits, so only our rounding happens.
  const double scaled = static_cast<double>(magnitude) * 100.0;
  unsigned units = static_cast<unsigned>(scaled);
  units += scaled - static_cast<double>(units) >= 0.5 ? 1u : 0u;   // half away from zero
  placeHundredths(out, units, std::signbit(value) && units != 0);  // no sign on a value that rounds to zero
}

// A value in double precision (a packed value unpacked, a coordinate from a file's axis) in the same
// edit. Its product by 100 may be rounded, so near a half the exact product decides, as in
// formatRealGeneral; the year lines of a packed file's whole globe take the general path 1.5 times as
// long (user time) as this one.
inline void formatReal(char* out, double value, int width, int decimals) {
  using namespace field_format_detail;
  const double magnitude = std::fabs(value);
  if (width != 6 || decimals != 2 || !(magnitude < 1000.0)) return formatRealGeneral(out, value, width, decimals);
  const double scaled = magnitude * 100.0;
  unsigned units = static_cast<unsigned>(scaled);
  const double fraction = scaled - static_cast<double>(units);
  const bool up = std::fabs(fraction - 0.5) > 1e-6
                      ? fraction > 0.5
                      : std::fma(magnitude, 100.0, -(static_cast<double>(units) + 0.5)) >= 0;
  units += up ? 1u : 0u;
  placeHundredths(out, units, std::signbit(value) && units != 0);
}
