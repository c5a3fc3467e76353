#include "textfile/field.h"

#include <array>
#include <cstdlib>
#include <limits>

#include "text/characters.h"

namespace {

constexpr std::array<uint16_t, 65536> makeHeads() {
  std::array<uint16_t, 65536> heads{};
  for (int key = 0; key < 65536; ++key) {
    const int first = key & 0xFF;
    const int second = key >> 8;
    uint16_t head = field_detail::kHeadOther;
    if (first == ' ' && (second == ' ' || second == '+')) head = 0;
    if (first == ' ' && second == '-') head = field_detail::kHeadNegative;
    if (isDigit(second)) {
      const uint16_t units = static_cast<uint16_t>(second - '0');
      if (first == ' ' || first == '+') head = units;
      if (first == '-') head = units | field_detail::kHeadNegative;
      if (isDigit(first)) head = static_cast<uint16_t>((first - '0') * 10 + units);
    }
    heads[key] = head;
  }
  return heads;
}

// The shares of the parts of the 'sdd.dd' shape, for fieldHundredths.
constexpr std::array<uint32_t, 65536> makeHeadShares() {
  const std::array<uint16_t, 65536> heads = makeHeads();
  std::array<uint32_t, 65536> shares{};
  for (int key = 0; key < 65536; ++key) {
    const uint16_t head = heads[key];
    const uint32_t value = head & 0x7Fu;
    shares[key] = (head & field_detail::kHeadOther)
                      ? field_detail::kNotInShape
                      : value * 1000u | ((head & field_detail::kHeadNegative) ? field_detail::kMinusHead : 0u);
  }
  return shares;
}

constexpr std::array<uint16_t, 65536> makeUnitsShares() {
  std::array<uint16_t, 65536> shares{};
  for (int key = 0; key < 65536; ++key) {
    const int units = key & 0xFF;
    const bool inShape = isDigit(units) && (key >> 8) == '.';
    shares[key] = inShape ? static_cast<uint16_t>((units - '0') * 100) : uint16_t{0xFFFF};
  }
  return shares;
}

constexpr std::array<uint16_t, 65536> makeDecimalsShares() {
  std::array<uint16_t, 65536> shares{};
  for (int key = 0; key < 65536; ++key) {
    const int first = key & 0xFF;
    const int second = key >> 8;
    shares[key] =
        isDigit(first) && isDigit(second) ? static_cast<uint16_t>((first - '0') * 10 + second - '0') : uint16_t{0xFFFF};
  }
  return shares;
}

}  // namespace

namespace field_detail {

constexpr std::array<uint16_t, 65536> kHeads = makeHeads();
constexpr std::array<uint32_t, 65536> kHeadShares = makeHeadShares();
constexpr std::array<uint16_t, 65536> kUnitsShares = makeUnitsShares();
constexpr std::array<uint16_t, 65536> kDecimalsShares = makeDecimalsShares();

namespace {
constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
constexpr uint64_t kHigh6 = 0x0000808080808080ULL;  // the high bit of each of the six characters

// 0x80 in each of the six bytes of `x` that equals `c`, 0 elsewhere (bytes below 0x80 only).
uint64_t bytesEqual(uint64_t x, char c) {
  const uint64_t t = x ^ (kOnes * static_cast<uint8_t>(c));
  return ~(((t & kLow7) + kLow7) | t) & kHigh6;
}
}  // namespace

// The digits form an exact integer, and one correctly rounded division by a power of ten gives the
// nearest double.
bool convertFieldDigits(uint64_t x, float& value) {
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

}  // namespace field_detail

bool convertFieldGeneral(const char* chars, int length, float& value) {
  // Blanks do not count anywhere; what is left is at most six characters.
  char c[kFieldWidth];
  int n = 0;
  for (int i = 0; i < length && i < kFieldWidth; ++i) {
    if (chars[i] != ' ') c[n++] = chars[i];
  }
  int k = 0;
  bool negative = false;
  if (k < n && (c[k] == '+' || c[k] == '-')) negative = c[k++] == '-';
  if (k < n && (c[k] == 'I' || c[k] == 'i')) {
    value = negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    return true;
  }
  if (k < n && (c[k] == 'N' || c[k] == 'n')) {
    value = std::numeric_limits<float>::quiet_NaN();
    return true;
  }

  // The canonical text: sign, a leading 0 (so that no digit at all still reads as zero), the digits
  // and point as given, then the exponent with the implied decimals taken into it.
  char text[32];
  int t = 0;
  if (negative) text[t++] = '-';
  text[t++] = '0';
  bool seenPoint = false;
  bool seenExponent = false;
  for (; k < n; ++k) {
    const char ch = c[k];
    if (isDigit(ch)) {
      text[t++] = ch;
    } else if (ch == '.') {
      if (seenPoint) return false;
      seenPoint = true;
      text[t++] = '.';
    } else if (isExponentLetter(ch)) {
      ++k;
      seenExponent = true;
      break;
    } else if (ch == '+' || ch == '-') {
      seenExponent = true;  // a bare sign starts the exponent and belongs to it
      break;
    } else {
      return false;
    }
  }
  int exponent = 0;
  if (seenExponent) {
    bool exponentNegative = false;
    if (k < n && (c[k] == '+' || c[k] == '-')) exponentNegative = c[k++] == '-';
    if (k == n) return false;  // an exponent needs digits
    for (; k < n; ++k) {
      if (!isDigit(c[k])) return false;
      exponent = exponent * 10 + (c[k] - '0');
    }
    if (exponentNegative) exponent = -exponent;
  }
  if (!seenPoint) exponent -= 2;
  text[t++] = 'e';
  if (exponent < 0) {
    text[t++] = '-';
    exponent = -exponent;
  }
  char digits[8];
  int d = 0;
  do {
    digits[d++] = static_cast<char>('0' + exponent % 10);
    exponent /= 10;
  } while (exponent > 0);
  while (d > 0) text[t++] = digits[--d];
  text[t] = '\0';
  // The program never changes the locale, so the point is the decimal separator.
  value = static_cast<float>(std::strtod(text, nullptr));
  return true;
}
