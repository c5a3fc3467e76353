#include "text/field_format.h"

#include <array>
#include <cmath>
#include <cstring>

#include "text/characters.h"

namespace field_format_detail {

// "00".."99": the two decimals of an f6.2 field in one look-up.
extern const char kDigitPairs[201];
const char kDigitPairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr std::array<IntegerPart, 1000> makeIntegerParts() {
  std::array<IntegerPart, 1000> parts{};
  for (int n = 0; n < 1000; ++n) {
    IntegerPart& p = parts[static_cast<size_t>(n)];
    p.text[0] = n >= 100 ? static_cast<char>('0' + n / 100) : ' ';
    p.text[1] = n >= 10 ? static_cast<char>('0' + n / 10 % 10) : ' ';
    p.text[2] = static_cast<char>('0' + n % 10);
    p.firstDigit = static_cast<int8_t>(n >= 100 ? 0 : n >= 10 ? 1 : 2);
  }
  return parts;
}
extern const std::array<IntegerPart, 1000> kIntegerParts;
constexpr std::array<IntegerPart, 1000> kIntegerParts = makeIntegerParts();

void fillAsterisks(char* out, int width) { std::memset(out, '*', static_cast<size_t>(width)); }

}  // namespace field_format_detail

using namespace field_format_detail;

namespace {

// Writes the decimal digits of `value` so that they end just before `end`; returns where they start.
char* digitsBefore(char* end, unsigned long long value) {
  do {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return end;
}

}  // namespace

void formatInteger(char* out, int32_t value, int width) {
  const bool negative = value < 0;
  const unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(static_cast<long long>(value))
                                                : static_cast<unsigned long long>(value);
  char digits[24];
  char* const end = digits + sizeof digits;
  char* start = digitsBefore(end, magnitude);
  if (negative) *--start = '-';
  const int length = static_cast<int>(end - start);
  if (length > width) return fillAsterisks(out, width);
  std::memset(out, ' ', static_cast<size_t>(width - length));
  std::memcpy(out + width - length, start, static_cast<size_t>(length));
}

void formatRealGeneral(char* out, double value, int width, int decimals) {
  const bool signBit = std::signbit(value);
  if (!std::isfinite(value)) {
    const char* letters = std::isnan(value) ? "NaN" : "INF";
    const int length = 3 + (signBit ? 1 : 0);
    if (length > width) return fillAsterisks(out, width);
    std::memset(out, ' ', static_cast<size_t>(width - length));
    char* p = out + width - length;
    if (signBit) *p++ = '-';
    std::memcpy(p, letters, 3);
    return;
  }
  if (decimals > 12) decimals = 12;
  const double magnitude = std::fabs(value);
  const double power = kPowersOfTen[decimals];
  const double scaled = magnitude * power;
  if (scaled >= 1e18) return fillAsterisks(out, width);
  // The product may be rounded (a double's 53 bits times 5^d do not fit 53), and with it the integer
  // part: the exact product, taken against the half between two whole numbers by one fused
  // multiply-add, decides. A single-precision value's product is exact anyway; from 2^52 on a double
  // holds no halves, and the product is taken as it is.
  unsigned long long units = static_cast<unsigned long long>(scaled);
  if (scaled < 0x1p52 && std::fma(magnitude, power, -(static_cast<double>(units) + 0.5)) >= 0) ++units;
  const bool minus = signBit && units != 0;  // a value that rounds to zero shows no sign
  // Digits of the rounded value, padded with zeros so that one digit stands before the point.
  char digits[40];
  char* const end = digits + sizeof digits;
  char* start = digitsBefore(end, units);
  while (end - start < decimals + 1) *--start = '0';
  const int digitCount = static_cast<int>(end - start);
  const int length = digitCount + 1 + (minus ? 1 : 0);
  if (length > width) return fillAsterisks(out, width);
  char* p = out;
  std::memset(p, ' ', static_cast<size_t>(width - length));
  p += width - length;
  if (minus) *p++ = '-';
  const int integerDigits = digitCount - decimals;
  std::memcpy(p, start, static_cast<size_t>(integerDigits));
  p += integerDigits;
  *p++ = '.';
  std::memcpy(p, start + integerDigits, static_cast<size_t>(decimals));
}
