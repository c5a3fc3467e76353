#include "support/exact_decimal.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A non-negative decimal number as digit vectors: integer digits (most significant first) and
// fraction digits (first after the point first).
struct Decimal {
  std::vector<int> integer;
  std::vector<int> fraction;
};

// Exact value of the float's magnitude: significand * 2^exponent, by repeated doubling or halving of
// a decimal digit string.
Decimal exactMagnitude(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 23) & 0xff);
  uint32_t significand = bits & 0x7fffff;
  int exponent;
  if (biased == 0) {
    exponent = -149;
  } else {
    significand |= 0x800000;
    exponent = biased - 150;
  }
  Decimal d;
  for (char c : std::to_string(significand)) d.integer.push_back(c - '0');
  for (; exponent > 0; --exponent) {  // double
    int carry = 0;
    for (size_t i = d.integer.size(); i-- > 0;) {
      const int v = d.integer[i] * 2 + carry;
      d.integer[i] = v % 10;
      carry = v / 10;
    }
    if (carry) d.integer.insert(d.integer.begin(), carry);
  }
  for (; exponent < 0; ++exponent) {  // halve: integer and fraction as one digit string
    std::vector<int> all = d.integer;
    all.insert(all.end(), d.fraction.begin(), d.fraction.end());
    all.push_back(0);
    int remainder = 0;
    for (int& digit : all) {
      const int v = remainder * 10 + digit;
      digit = v / 2;
      remainder = v % 2;
    }
    d.integer.assign(all.begin(), all.begin() + static_cast<long>(d.integer.size()));
    d.fraction.assign(all.begin() + static_cast<long>(d.integer.size()), all.end());
  }
  return d;
}

}  // namespace

std::string referenceFixed(float value, int width, int decimals) {
  const std::string stars(static_cast<size_t>(width), '*');
  const bool signBit = std::signbit(value);
  if (std::isnan(value) || std::isinf(value)) {
    std::string text = std::string(signBit ? "-" : "") + (std::isnan(value) ? "NaN" : "INF");
    if (static_cast<int>(text.size()) > width) return stars;
    return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
  }
  Decimal d = exactMagnitude(value);
  // Keep `decimals` fraction digits; the first dropped digit decides, 5..9 rounding up.
  std::vector<int> kept = d.integer;
  for (int i = 0; i < decimals; ++i)
    kept.push_back(i < static_cast<int>(d.fraction.size()) ? d.fraction[static_cast<size_t>(i)] : 0);
  const int dropped = decimals < static_cast<int>(d.fraction.size()) ? d.fraction[static_cast<size_t>(decimals)] : 0;
  if (dropped >= 5) {
    size_t i = kept.size();
    while (i > 0 && kept[i - 1] == 9) kept[--i] = 0;
    if (i == 0)
      kept.insert(kept.begin(), 1);
    else
      ++kept[i - 1];
  }
  // Integer digits without leading zeros, at least one.
  size_t integerDigits = kept.size() - static_cast<size_t>(decimals);
  size_t first = 0;
  while (first + 1 < integerDigits && kept[first] == 0) ++first;
  bool allZero = true;
  for (int k : kept) allZero = allZero && k == 0;
  std::string text = (signBit && !allZero) ? "-" : "";
  for (size_t i = first; i < integerDigits; ++i) text += static_cast<char>('0' + kept[i]);
  text += '.';
  for (size_t i = integerDigits; i < kept.size(); ++i) text += static_cast<char>('0' + kept[i]);
  if (static_cast<int>(text.size()) > width) return stars;
  return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
}

std::string referenceInteger(int32_t value, int width) {
  const std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) > width) return std::string(static_cast<size_t>(width), '*');
  return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
}
