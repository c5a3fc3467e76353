#include "grid/field.h"

#include <array>
#include <cstdlib>
#include <limits>

#include "text/characters.h"

namespace {

// The shares of the parts of the 'sdd.dd' shape, for fieldHundredths.
constexpr std::array<uint32_t, 65536> makeHeadShares() {
  std::array<uint32_t, 65536> shares{};
  for (int key = 0; key < 65536; ++key) {
    const int first = key & 0xFF;
    const int second = key >> 8;
    uint32_t share = field_detail::kNotInShape;
    if (first == ' ' && (second == ' ' || second == '+')) share = 0;
    if (first == ' ' && second == '-') share = field_detail::kMinusHead;
    if (isDigit(second)) {
      const uint32_t units = static_cast<uint32_t>(second - '0') * 1000u;
      if (first == ' ' || first == '+') share = units;
      if (first == '-') share = units | field_detail::kMinusHead;
      if (isDigit(first)) share = static_cast<uint32_t>(first - '0') * 10000u + units;
    }
    shares[key] = share;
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
    shares[key] = isDigit(first) && isDigit(second) ? static_cast<uint16_t>((first - '0') * 10 + second - '0')
                                                    : uint16_t{0xFFFF};
  }
  return shares;
}

}  // namespace

namespace field_detail {
constexpr std::array<uint32_t, 65536> kHeadShares = makeHeadShares();
constexpr std::array<uint16_t, 65536> kUnitsShares = makeUnitsShares();
constexpr std::array<uint16_t, 65536> kDecimalsShares = makeDecimalsShares();
}  // namespace field_detail

// The digits form an exact integer, and one correctly rounded division by a power of ten gives the
// nearest double.
bool convertFieldFast(const char* chars, float& value) {
  int k = 0;
  while (k < kFieldWidth && chars[k] == ' ') ++k;
  bool negative = false;
  if (k < kFieldWidth && (chars[k] == '+' || chars[k] == '-')) negative = chars[k++] == '-';
  uint32_t digits = 0;
  bool point = false;
  int decimals = 2;  // implied when there is no point
  for (; k < kFieldWidth; ++k) {
    const char c = chars[k];
    if (isDigit(c)) {
      digits = digits * 10 + static_cast<uint32_t>(c - '0');
    } else if (c == '.' && !point) {
      point = true;
      decimals = kFieldWidth - 1 - k;
    } else {
      return false;
    }
  }
  const double magnitude = static_cast<double>(digits) / kPowersOfTen[decimals];
  value = static_cast<float>(negative ? -magnitude : magnitude);
  return true;
}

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
