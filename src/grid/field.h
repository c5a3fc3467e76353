// Six-character fields of the data file to single-precision reals.
//
// A field reads like an F6.2 input edit: blanks are ignored wherever they stand, a field without a
// decimal point has two implied decimals, an exponent (E, D or Q, or a bare sign) scales the value,
// I and N give infinity and not-a-number. The exact decimal value is rounded to the nearest double
// and that double to single precision.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "grid/geometry.h"
#include "grid/hundredths.h"

// Any field of at most six characters (`length` 0..6; missing characters count as blanks). Returns
// false when the field is not a number. Builds a canonical text and converts it with strtod.
bool convertFieldGeneral(const char* chars, int length, float& value);

// The common shapes only: leading blanks, an optional sign, then digits with at most one decimal
// point up to the end of the six characters. Returns false, without touching `value`, for anything
// else; convertFieldGeneral then decides. Where it answers, it gives the general path's result bit
// for bit.
bool convertFieldFast(const char* chars, float& value);

namespace field_detail {
// The parts of a field in the 'sdd.dd' shape, each looked up by two of its characters (the first of
// them in the low byte) and worth its share of the hundredths; a part that is not in the shape is
// worth kNotInShape, which no sum of the shares reaches:
// - the head (characters 1 and 2, one of '  ', ' -', ' +', ' d', '-d', '+d', 'dd'): its value times
//   1000, with kMinusHead set for a minus sign;
// - the units (characters 3 and 4, a digit and the point): the digit times 100;
// - the decimals (characters 5 and 6, two digits): their value.
inline constexpr uint32_t kNotInShape = uint32_t{1} << 20;
inline constexpr uint32_t kMinusHead = uint32_t{1} << 31;
extern const std::array<uint32_t, 65536> kHeadShares;
extern const std::array<uint16_t, 65536> kUnitsShares;
extern const std::array<uint16_t, 65536> kDecimalsShares;
}  // namespace field_detail

// The data file's own 'sdd.dd' shape (right-justified, two decimals) straight to hundredths: true
// exactly when convertField would give fromHundredths(h) (a minus zero gives 0); false, without
// touching `h`, for any other field, which then has to go through convertField. It runs for every
// land value of the span, so it is three table look-ups, a sum and one test.
inline bool fieldHundredths(const char* chars, int16_t& h) {
  using namespace field_detail;
  uint32_t front;  // characters 1..4: the head, the units digit and the point
  uint16_t back;   // characters 5..6: the decimals
  std::memcpy(&front, chars, sizeof front);
  std::memcpy(&back, chars + sizeof front, sizeof back);
  const uint32_t sum = kHeadShares[front & 0xFFFF] + kUnitsShares[front >> 16] + kDecimalsShares[back];
  if ((sum & ~kMinusHead) > static_cast<uint32_t>(kMaxHundredths)) return false;
  const int32_t negative = static_cast<int32_t>(sum) >> 31;  // 0 or -1
  h = static_cast<int16_t>((static_cast<int32_t>(sum & 0xFFFF) ^ negative) - negative);
  return true;
}

// Six characters, the fast path first.
inline bool convertField(const char* chars, float& value) {
  return convertFieldFast(chars, value) || convertFieldGeneral(chars, kFieldWidth, value);
}
