#include "grid/field.h"

#include <cstdlib>
#include <limits>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isExponentLetter(char c) {
  switch (c) {
    case 'E': case 'e': case 'D': case 'd': case 'Q': case 'q':
      return true;
    default:
      return false;
  }
}

}  // namespace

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
