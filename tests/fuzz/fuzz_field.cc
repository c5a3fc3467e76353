// Arbitrary six-character fields (and shorter ones) through the field conversion: the fast path must
// answer exactly as the general path wherever it answers (bit for bit, NaN and infinities included)
// and leave the value alone where it does not; so must the path straight to hundredths, with the
// number's hundredths; the whole conversion must give the general path's result and failure; a field
// of fewer characters must read as if padded with blanks; and the general path must agree with a
// reference written straight from the field rules.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "grid/hundredths.h"
#include "textfile/field.h"

namespace {

uint32_t bitsOf(float v) {
  uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

[[noreturn]] void fail(const char* what, const char* field, int length) {
  std::fprintf(stderr, "%s: field '%.*s'\n", what, length, field);
  std::abort();
}

// The field rules: blanks do not count; an optional sign; then I or N (whatever follows), or digits
// with at most one point and an optional exponent (a letter E, D or Q in either case with an
// optional sign, or a bare sign, followed by at least one digit); without a point the last two digits
// are decimals. The value is the nearest double, then single precision.
bool referenceField(const char* chars, int length, float& value) {
  std::string t;
  for (int i = 0; i < length; ++i) {
    if (chars[i] != ' ') t += chars[i];
  }
  size_t k = 0;
  bool negative = false;
  if (k < t.size() && (t[k] == '+' || t[k] == '-')) negative = t[k++] == '-';
  if (k < t.size() && (t[k] == 'I' || t[k] == 'i')) {
    value = negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    return true;
  }
  if (k < t.size() && (t[k] == 'N' || t[k] == 'n')) {
    value = std::numeric_limits<float>::quiet_NaN();
    return true;
  }
  int64_t mantissa = 0;
  int scale = 0;  // decimals after the point
  bool point = false;
  for (; k < t.size() && (std::isdigit(static_cast<unsigned char>(t[k])) || t[k] == '.'); ++k) {
    if (t[k] == '.') {
      if (point) return false;
      point = true;
    } else {
      mantissa = mantissa * 10 + (t[k] - '0');
      if (point) ++scale;
    }
  }
  int exponent = 0;
  if (k < t.size()) {
    if (std::string_view("EeDdQq").find(t[k]) != std::string_view::npos) {
      ++k;
    } else if (t[k] != '+' && t[k] != '-') {
      return false;
    }
    bool exponentNegative = false;
    if (k < t.size() && (t[k] == '+' || t[k] == '-')) exponentNegative = t[k++] == '-';
    if (k == t.size()) return false;
    for (; k < t.size(); ++k) {
      if (!std::isdigit(static_cast<unsigned char>(t[k]))) return false;
      exponent = exponent * 10 + (t[k] - '0');
    }
    if (exponentNegative) exponent = -exponent;
  }
  if (!point) scale = 2;
  char text[64];
  std::snprintf(text, sizeof text, "%s%llde%d", negative ? "-" : "", static_cast<long long>(mantissa),
                exponent - scale);
  value = static_cast<float>(std::strtod(text, nullptr));
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exactly six characters of their own, so that reading a byte beyond the field is caught.
  const std::unique_ptr<char[]> field(new char[kFieldWidth]);
  std::memset(field.get(), ' ', kFieldWidth);
  std::memcpy(field.get(), data, size < kFieldWidth ? size : kFieldWidth);
  const char* f = field.get();
  constexpr uint32_t kUntouched = 0x7FA5A5A5;  // a signalling NaN no conversion produces
  float untouched;
  std::memcpy(&untouched, &kUntouched, sizeof untouched);

  float general = untouched;
  const bool generalOk = convertFieldGeneral(f, kFieldWidth, general);
  float fast = untouched;
  if (convertFieldFast(f, fast)) {
    if (!generalOk || bitsOf(fast) != bitsOf(general)) fail("fast path differs from the general path", f, 6);
  } else if (bitsOf(fast) != kUntouched) {
    fail("fast path wrote a value it did not answer for", f, 6);
  }
  float whole = untouched;
  const bool wholeOk = convertField(f, whole);
  if (wholeOk != generalOk || (generalOk && bitsOf(whole) != bitsOf(general))) {
    fail("conversion differs from the general path", f, 6);
  }

  // The path straight to hundredths answers only for a number, with that number's hundredths.
  int16_t hundredths = 12345;
  if (fieldHundredths(f, hundredths)) {
    if (!generalOk || hundredths != toHundredths(general) || hundredths == kNotHundredths) {
      fail("hundredths differ from the general path", f, 6);
    }
  } else if (hundredths != 12345) {
    fail("hundredths written for a field they do not answer for", f, 6);
  }

  float reference = untouched;
  const bool referenceOk = referenceField(f, kFieldWidth, reference);
  if (referenceOk != generalOk || (generalOk && bitsOf(reference) != bitsOf(general))) {
    fail("general path differs from the field rules", f, 6);
  }

  // The first `length` characters alone read as the field with blanks after them.
  for (int length = 0; length < kFieldWidth; ++length) {
    const std::unique_ptr<char[]> shortField(new char[length > 0 ? length : 1]);
    std::memcpy(shortField.get(), f, static_cast<size_t>(length));
    char padded[kFieldWidth];
    std::memset(padded, ' ', kFieldWidth);
    std::memcpy(padded, f, static_cast<size_t>(length));
    float a = untouched, b = untouched;
    const bool aOk = convertFieldGeneral(shortField.get(), length, a);
    const bool bOk = convertFieldGeneral(padded, kFieldWidth, b);
    if (aOk != bOk || (aOk && bitsOf(a) != bitsOf(b))) fail("short field differs from the padded one", f, length);
  }
  return 0;
}
