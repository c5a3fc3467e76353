/*
 * Checks the reading of six-character fields: the general conversion over every accepted shape,
 * with its rounding, signs, infinities and NaN, blanks, implied decimals and bare exponents, and
 * over what it must refuse. The fast conversion is then compared with it, exhaustively over a
 * small alphabet, for every right-justified two-decimal and integer value, and over random fields.
 * Expected values come from nearest, which rounds the decimal to double and then to single
 * precision, and are compared as bits so that signed zero and the last bit count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "dialog/run_state.h"
#include "support/float_bits.h"
#include "textfile/field.h"

namespace {

// The value a field must give: the nearest double to the decimal, then single precision.
float nearest(double decimal) { return static_cast<float>(decimal); }

// One field and the value it must give.
struct Conversion {
  const char* field;
  float expected;
};

// Without a point two decimals are implied ("  1234" gives 12.34). Blanks inside a field are
// dropped ("1 2 3 " gives 1.23). A sign after digits starts an exponent ("1.5-2 " gives 0.015).
// Both "-99.99" and " -9999" give MISSING_VALUE.
TEST(FieldConversion, ReadsEveryShapeTheFileAndTheFormatAllow) {
  const float inf = std::numeric_limits<float>::infinity();
  const Conversion cases[] = {
      {"  1.23", nearest(1.23)},
      {" -0.45", nearest(-0.45)},
      {"-99.99", MISSING_VALUE},
      {" -9999", MISSING_VALUE},
      {"  1234", nearest(12.34)},
      {"     5", nearest(0.05)},
      {"   1.5", nearest(1.5)},
      {"      ", 0.0f},
      {"1 2 3 ", nearest(1.23)},
      {"- 1.5 ", nearest(-1.5)},
      {"+12.50", nearest(12.5)},
      {"999999", nearest(9999.99)},
      {".12345", nearest(0.12345)},
      {"12345.", nearest(12345.0)},
      {"  12E1", nearest(1.2)},
      {"1.5E2 ", nearest(150.0)},
      {"1.5e-2", nearest(0.015)},
      {"1.5-2 ", nearest(0.015)},
      {"  15+1", nearest(1.5)},
      {"1.5d+1", nearest(15.0)},
      {"1.5Q1 ", nearest(15.0)},
      {"15 E 2", nearest(15.0)},
      {"  -inf", -inf},
      {"  +Inf", inf},
      {"  Ixyz", inf},
      {" - i 9", -inf},
      {"1E9999", inf},
      {"-1E999", -inf},
      {" 1E-99", 0.0f},
      {"  0.00", 0.0f},
  };
  for (const Conversion& c : cases) {
    // A start value no case expects shows that a successful conversion really wrote its result.
    float value = 1234.5f;
    ASSERT_TRUE(convertFieldGeneral(c.field, static_cast<int>(std::strlen(c.field)), value)) << c.field;
    EXPECT_EQ(bitsOf(value), bitsOf(c.expected)) << "'" << c.field << "' gave " << value;
  }
  // NaN has no single bit pattern to compare against, so isnan is checked instead. "NOPE!!" shows
  // that a field opening with N reads as NaN whatever follows.
  float value = 0.0f;
  ASSERT_TRUE(convertFieldGeneral(" nan  ", 6, value));
  EXPECT_TRUE(std::isnan(value));
  ASSERT_TRUE(convertFieldGeneral("NOPE!!", 6, value));
  EXPECT_TRUE(std::isnan(value));
  // Only signbit tells -0 from +0, since -0.0f == 0.0f is true.
  ASSERT_TRUE(convertFieldGeneral("  -0.0", 6, value));
  EXPECT_TRUE(value == 0.0f && std::signbit(value));
}

TEST(FieldConversion, MissingCharactersCountAsBlanks) {
  float value = 1.0f;
  // Characters past the given width count as blanks, so width 0 reads like "      ", giving 0.
  ASSERT_TRUE(convertFieldGeneral("", 0, value));
  EXPECT_EQ(value, 0.0f);
  ASSERT_TRUE(convertFieldGeneral("  12", 4, value));  // "  12  "
  EXPECT_EQ(value, nearest(0.12));
  ASSERT_TRUE(convertFieldGeneral("1.5", 3, value));
  EXPECT_EQ(value, 1.5f);
}

TEST(FieldConversion, RejectsWhatIsNotANumber) {
  for (const char* field : {" 12a.4", "1.2.3 ", "1E2.0 ", "1E2E1 ", "1E2-1 ", "1E    ", "1E+   ", "  1.5-", "1-2-3 ",
                            "1.5 e ", "x     ", "  1,25", "1\t2   ", "1.5E+-", "*****"}) {
    // Both conversions must refuse and leave the 7.0f in place.
    float value = 7.0f;
    EXPECT_FALSE(convertFieldGeneral(field, static_cast<int>(std::strlen(field)), value)) << "'" << field << "'";
    EXPECT_FALSE(convertFieldFast(field, value)) << "'" << field << "'";
    EXPECT_EQ(value, 7.0f);
  }
}

// The fast path answers for the shapes the data file is made of, and where it answers it must be
// the general path bit for bit.
void expectSameAsGeneral(const char* field, bool fastMustAnswer) {
  float fast = 0.0f;
  float general = 0.0f;
  const bool answered = convertFieldFast(field, fast);
  if (fastMustAnswer) {
    ASSERT_TRUE(answered) << "'" << std::string(field, 6) << "'";
  }
  // Fields the fast path declines are not compared; only its answers must match the general path.
  if (!answered) return;
  ASSERT_TRUE(convertFieldGeneral(field, 6, general)) << "'" << std::string(field, 6) << "'";
  ASSERT_EQ(bitsOf(fast), bitsOf(general)) << "'" << std::string(field, 6) << "'";
}

TEST(FieldConversion, FastPathAgreesExhaustivelyOverASmallAlphabet) {
  const char alphabet[] = {' ', '-', '+', '.', '0', '1', '5', '9'};
  char field[6];
  // The 8^6 codes give each character 3 bits: field[i] = alphabet[(code >> 3i) & 7], so code 1
  // gives "-" followed by five blanks.
  for (int code = 0; code < (1 << 18); ++code) {
    for (int i = 0; i < 6; ++i) field[i] = alphabet[(code >> (3 * i)) & 7];
    expectSameAsGeneral(field, false);
  }
}

TEST(FieldConversion, FastPathAnswersAndAgreesForEveryRightJustifiedValue) {
  // Every value of the forms '-99.99'..'999.99' with two decimals, every integer field of six
  // digits at most, and every point position.
  char field[16];
  for (int v = -99999; v <= 999999; ++v) {
    const int magnitude = v < 0 ? -v : v;
    // The two-decimal form fits six characters only from "-99.99" to "999.99". For example, v =
    // -1234 gives "-12.34".
    if (v >= -9999 && v <= 99999) {
      std::snprintf(field, sizeof field, "%s%d.%02d", v < 0 ? "-" : "", magnitude / 100, magnitude % 100);
      char justified[16];
      std::snprintf(justified, sizeof justified, "%6s", field);
      expectSameAsGeneral(justified, true);
    }
    std::snprintf(field, sizeof field, "%6d", v);
    expectSameAsGeneral(field, true);
  }
  // A point goes at each of the six places among five zero-padded digits, taking every seventh
  // digit value. For example, point 2 and digits 123 give "00.123".
  for (int point = 0; point < 6; ++point) {
    for (int digits = 0; digits < 100000; digits += 7) {
      char text[6];
      std::snprintf(field, sizeof field, "%05d", digits);
      for (int i = 0, j = 0; i < 6; ++i) text[i] = i == point ? '.' : field[j++];
      expectSameAsGeneral(text, true);
    }
  }
}

TEST(FieldConversion, FastPathAgreesOverRandomFields) {
  const char alphabet[] = " +-.0123456789";
  std::mt19937 random(20240531);
  // The upper bound leaves out the string's closing NUL.
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof alphabet) - 2);
  char field[6];
  for (int n = 0; n < 2000000; ++n) {
    for (char& c : field) c = alphabet[pick(random)];
    expectSameAsGeneral(field, false);
  }
}

}  // namespace
