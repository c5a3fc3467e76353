// Six-character fields of the data file to single-precision reals.
//
// A field reads like a Fortran F6.2 edit: blanks are ignored wherever they stand, a field without a
// decimal point has two implied decimals, an exponent (E, D or Q, or a bare sign) scales the value,
// I and N give infinity and not-a-number. The exact decimal value is rounded to the nearest double
// and that double to single precision.
#pragma once

#include <cstdint>
#include <cstring>

inline constexpr int kFieldWidth = 6;

// Any field of at most six characters (`length` 0..6; missing characters count as blanks). Returns
// false when the field is not a number. Builds a canonical text and converts it with strtod.
bool convertFieldGeneral(const char* chars, int length, float& value);

namespace field_detail {
inline constexpr uint64_t kOnes = 0x0101010101010101ULL;
inline constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
inline constexpr uint64_t kHigh6 = 0x0000808080808080ULL;  // the high bit of each of the six characters

// 0x80 in each of the six bytes of `x` that equals `c`, 0 elsewhere (bytes below 0x80 only).
inline uint64_t bytesEqual(uint64_t x, char c) {
  const uint64_t t = x ^ (kOnes * static_cast<uint8_t>(c));
  return ~(((t & kLow7) + kLow7) | t) & kHigh6;
}

inline constexpr double kPowersOfTen[6] = {1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0};
}  // namespace field_detail

// The common shapes only: leading blanks, an optional sign, then digits with at most one decimal
// point up to the end of the six characters. Returns false, without touching `value`, for anything
// else; convertFieldGeneral then decides. Where it answers, it gives the general path's result bit
// for bit: the digits form an exact integer and one correctly rounded division by a power of ten
// gives the nearest double.
inline bool convertFieldFast(const char* chars, float& value) {
  using namespace field_detail;
  uint64_t x = 0;
  std::memcpy(&x, chars, kFieldWidth);  // character i in byte i (little-endian)
  if (x & kHigh6) return false;
  // Characters 0x30..0x39: adding 0x50 reaches the high bit from '0' on, adding 0x46 from ':' on.
  const uint64_t digits = (x + kOnes * 0x50) & ~(x + kOnes * 0x46) & kHigh6;
  const uint64_t blanks = bytesEqual(x, ' ');
  const uint64_t point = bytesEqual(x, '.');
  const uint64_t minus = bytesEqual(x, '-');
  const uint64_t sign = minus | bytesEqual(x, '+');
  if ((digits | blanks | point | sign) != kHigh6) return false;
  const uint64_t nonBlank = kHigh6 & ~blanks;
  if (nonBlank == 0) {
    value = 0.0f;
    return true;
  }
  const uint64_t first = nonBlank & (0 - nonBlank);
  // Blanks only before the first other character, a sign only as that character, one point at most.
  if ((blanks & ~(first - 1)) | (sign & ~first) | (point & (point - 1))) return false;

  uint64_t d = x & ((digits >> 7) * 0xFF) & (kOnes * 0x0F);  // digit values; 0 for sign and point
  int decimals = 2;
  if (point) {
    const int pointBit = __builtin_ctzll(point) - 7;  // 8 * position of the point
    const uint64_t before = (uint64_t{1} << pointBit) - 1;
    d = (d & before) | ((d >> 8) & ~before);  // the point taken out: five digits in bytes 0..4
    decimals = 5 - pointBit / 8;
    d <<= 24;
  } else {
    d <<= 16;
  }
  // Eight digit values (most significant in byte 0) to their integer.
  d = d * 10 + (d >> 8);
  d = (((d & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
       (((d >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
      32;
  double v = static_cast<double>(static_cast<uint32_t>(d)) / kPowersOfTen[decimals];
  if (minus) v = -v;
  value = static_cast<float>(v);
  return true;
}

// Six characters, the fast path first.
inline bool convertField(const char* chars, float& value) {
  return convertFieldFast(chars, value) || convertFieldGeneral(chars, kFieldWidth, value);
}
