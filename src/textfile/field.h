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

#include "grid/data_file_layout.h"
#include "grid/hundredths.h"

// Any field of at most six characters (`length` 0..6; missing characters count as blanks). Returns
// false when the field is not a number. Builds a canonical text and converts it with strtod.
bool convertFieldGeneral(const char* chars, int length, float& value);

namespace field_detail {
// The first two characters of a field whose other four read 'd.dd': bits 0-6 their value as the
// tens and hundreds of the integer part, bit 14 a minus sign, bit 15 set when the two characters are
// not one of '  ', ' -', ' +', ' d', '-d', '+d', 'dd'.
inline constexpr uint16_t kHeadNegative = 0x4000;
inline constexpr uint16_t kHeadOther = 0x8000;
extern const std::array<uint16_t, 65536> kHeads;

// The six characters as an integer, character i in byte i. Two loads that stay in registers (one
// wide load and a narrow one would stall on the way through memory).
inline uint64_t loadField(const char* chars) {
  uint32_t low;
  uint16_t high;
  std::memcpy(&low, chars, sizeof low);
  std::memcpy(&high, chars + sizeof low, sizeof high);
  return low | (uint64_t{high} << 32);
}

// Blanks, an optional sign, digits and at most one decimal point anywhere, with blanks only before
// the sign and the digits; false for anything else.
bool convertFieldDigits(uint64_t x, float& value);
}  // namespace field_detail

// The common shapes only: leading blanks, an optional sign, then digits with at most one decimal
// point up to the end of the six characters. Returns false, without touching `value`, for anything
// else; convertFieldGeneral then decides. Where it answers, it gives the general path's result bit
// for bit.
//
// The data file writes every value as 'sdd.dd' (right-justified, two decimals), so that shape is
// taken first in a few instructions without any branch that depends on the value: the integer m of
// its five digits is below 2^24, and for such m one correctly rounded single-precision division by
// 100 gives the same result as the nearest double rounded to single precision. Values that
// hundredths can hold go through fieldHundredths instead; this path reads the land rows of a run
// with a value they cannot hold. Such a whole globe: 2.33 s of CPU so, 3.57 s without the table of
// heads (bench/NOTES.md).
inline bool convertFieldFast(const char* chars, float& value) {
  using namespace field_detail;
  const uint64_t x = loadField(chars);
  if (x == 0x39392e39392dULL) {  // "-99.99", the sea
    value = -99.99f;
    return true;
  }
  const uint32_t tail = static_cast<uint32_t>(x >> 16);  // characters 3..6: 'd.dd'?
  const bool digitPointDigits =
      ((tail & 0xF0F0FFF0u) == 0x30302E30u) & (((tail + 0x06060006u) & 0xF0F000F0u) == 0x30300030u);
  if (digitPointDigits) {
    const uint16_t head = kHeads[x & 0xFFFF];
    if (!(head & kHeadOther)) {
      const uint32_t m =
          (head & 0x7Fu) * 1000u + (tail & 0xFu) * 100u + ((tail >> 16) & 0xFu) * 10u + ((tail >> 24) & 0xFu);
      const float magnitude = static_cast<float>(static_cast<int32_t>(m)) / 100.0f;
      uint32_t bits;
      std::memcpy(&bits, &magnitude, sizeof bits);
      bits |= static_cast<uint32_t>(head & kHeadNegative) << 17;
      std::memcpy(&value, &bits, sizeof bits);
      return true;
    }
  }
  return convertFieldDigits(x, value);
}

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

// The 'sdd.dd' shape of convertFieldFast straight to hundredths, without the division: true exactly
// when convertField would give fromHundredths(h) (a minus zero gives 0); false, without touching `h`,
// for any other field, which then has to go through convertField. It runs for every land value of
// the span, so it is three table look-ups, a sum and one test. The whole globe: 2.68 s of CPU so,
// 3.41 s testing the characters one by one (bench/NOTES.md).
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
