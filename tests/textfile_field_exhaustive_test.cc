// Every six-character field over an alphabet of the characters that decide a field's reading: the
// blank, both signs, the point, digits (0 and 9 at the ends of their range, and 1), the characters
// just outside the digits ('/' and ':', where a character test done on whole words would slip),
// the exponent letters in both cases, the letters of infinity and not-a-number, and a letter that is
// never allowed. The fast path must answer exactly as the general path (the same
// bits, NaN and infinities included) wherever it answers, leave the value alone where it does not,
// and the field conversion as a whole must give the general path's result and failure.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "grid/hundredths.h"
#include "support/float_bits.h"
#include "textfile/field.h"

namespace {

TEST(FieldExhaustive, FastPathAndWholeConversionMatchTheGeneralPath) {
  const char alphabet[] = {' ', '+', '-', '.', '/', '0', '1', '9', ':', 'E', 'd', 'q', 'N', 'i', 'x'};
  constexpr int kSymbols = sizeof alphabet;
  constexpr uint32_t kUntouched = 0x7FA5A5A5;  // a signalling NaN no conversion produces
  float untouched;
  std::memcpy(&untouched, &kUntouched, sizeof untouched);

  int index[6] = {};
  char field[6];
  for (int i = 0; i < 6; ++i) field[i] = alphabet[0];
  int64_t fields = 0, answeredFast = 0, answeredHundredths = 0, numbers = 0, mismatches = 0;
  std::string first;
  for (;;) {
    float general = untouched;
    const bool generalOk = convertFieldGeneral(field, kFieldWidth, general);
    float fast = untouched;
    const bool fastOk = convertFieldFast(field, fast);
    float whole = untouched;
    const bool wholeOk = convertField(field, whole);
    int16_t hundredths = 12345;
    const bool hundredthsOk = fieldHundredths(field, hundredths);
    ++fields;
    numbers += generalOk;
    answeredFast += fastOk;
    answeredHundredths += hundredthsOk;
    const bool agree = (fastOk ? generalOk && bitsOf(fast) == bitsOf(general) : bitsOf(fast) == kUntouched) &&
                       wholeOk == generalOk && (!generalOk || bitsOf(whole) == bitsOf(general)) &&
                       (hundredthsOk ? generalOk && hundredths == toHundredths(general) && hundredths != kNotHundredths
                                     : hundredths == 12345);
    if (!agree && mismatches++ == 0) {
      char text[160];
      std::snprintf(text, sizeof text, "'%.6s': general %d %08x, fast %d %08x, whole %d %08x, hundredths %d %d", field,
                    generalOk, bitsOf(general), fastOk, bitsOf(fast), wholeOk, bitsOf(whole), hundredthsOk, hundredths);
      first = text;
    }
    // The next field: the last character varies fastest.
    int i = 5;
    while (i >= 0 && ++index[i] == kSymbols) {
      index[i] = 0;
      field[i] = alphabet[0];
      --i;
    }
    if (i < 0) break;
    field[i] = alphabet[index[i]];
  }
  EXPECT_EQ(mismatches, 0) << "the first: " << first;
  EXPECT_EQ(fields, int64_t{kSymbols} * kSymbols * kSymbols * kSymbols * kSymbols * kSymbols);
  std::printf("%lld fields: %lld numbers, %lld answered by the fast path, %lld in hundredths\n",
              static_cast<long long>(fields), static_cast<long long>(numbers), static_cast<long long>(answeredFast),
              static_cast<long long>(answeredHundredths));
}

}  // namespace
