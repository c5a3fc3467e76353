#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "support/console_harness.h"
#include "support/exact_decimal.h"
#include "text/field_format.h"
#include "text/format.h"

namespace {

std::string real(float value, int width, int decimals) {
  // The buffer starts as '?' so that a position the edit leaves unwritten shows in the comparison.
  std::string out(static_cast<size_t>(width), '?');
  formatReal(out.data(), value, width, decimals);
  return out;
}

std::string integer(int32_t value, int width) {
  std::string out(static_cast<size_t>(width), '?');
  formatInteger(out.data(), value, width);
  return out;
}

// A value too wide for its field becomes all '*' (999.996f rounds to 1000.00, seven characters for
// f6.2); infinities and NaN are right-aligned words; a negative value rounding to zero loses its
// sign, as -0.001f gives "  0.00".
TEST(FormatReal, Table) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float value;
    int width, decimals;
    const char* expected;
  } cases[] = {
      {0.125f, 6, 2, "  0.13"},
      {-0.125f, 6, 2, " -0.13"},
      {2.675f, 6, 2, "  2.67"},
      {12.345f, 6, 2, " 12.35"},
      {0.006f, 6, 2, "  0.01"},
      {0.004f, 6, 2, "  0.00"},
      {-0.001f, 6, 2, "  0.00"},
      {-0.0f, 6, 2, "  0.00"},
      {-0.05f, 6, 2, " -0.05"},
      {9.996f, 6, 2, " 10.00"},
      {-99.99f, 6, 2, "-99.99"},
      {999.99f, 6, 2, "999.99"},
      {999.996f, 6, 2, "******"},
      {-100.0f, 6, 2, "******"},
      {inf, 6, 2, "   INF"},
      {-inf, 6, 2, "  -INF"},
      {std::nanf(""), 6, 2, "   NaN"},
      {-180.5f, 7, 2, "-180.50"},
      {-1000.0f, 7, 2, "*******"},
      {-179.75f, 8, 2, " -179.75"},
      {179.75f, 9, 3, "  179.750"},
      {-89.75f, 9, 3, "  -89.750"},
      {-0.25f, 9, 3, "   -0.250"},
      {-179.75f, 10, 3, "  -179.750"},
      {0.5f, 6, 2, "  0.50"},
      {-0.5f, 6, 2, " -0.50"},
      {0.0f, 6, 2, "  0.00"},
      {1e30f, 10, 3, "**********"},
      {-inf, 3, 2, "***"},
      {-std::nanf(""), 6, 2, "  -NaN"},
      {123456.789f, 10, 3, "123456.789"},  // beyond seven digits the exact binary value shows
      {45.0f, 6, 2, " 45.00"},
      {-45.0f, 6, 2, "-45.00"},
      {1.5f, 6, 2, "  1.50"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, real(c.value, c.width, c.decimals)) << c.value << " f" << c.width << "." << c.decimals;
  }
}

TEST(FormatReal, RoundsTheExactBinaryValueHalfAwayFromZero) {
  // 0.375 and 1.125 are exact ties; 0.015f lies just below its tie, 0.035f just above.
  EXPECT_EQ("  0.38", real(0.375f, 6, 2));
  EXPECT_EQ(" -1.13", real(-1.125f, 6, 2));
  // Rounding the shortest decimal form "0.015" would give 0.02; the stored float lies below the
  // tie, so 0.01 is right.
  EXPECT_EQ("  0.01", real(0.015f, 6, 2));
  EXPECT_EQ("  0.04", real(0.035f, 6, 2));
  EXPECT_EQ("     0.001", real(0.0005f, 10, 3));  // 0.0005f is stored just above the tie
}

// -1000 needs five characters for i4 and becomes "****"; INT32_MIN fits an i11 field exactly.
TEST(FormatInteger, Table) {
  struct Case {
    int32_t value;
    int width;
    const char* expected;
  } cases[] = {
      {2015, 4, "2015"}, {1901, 5, " 1901"},    {1, 6, "     1"},
      {-5, 6, "    -5"}, {0, 10, "         0"}, {12345, 4, "****"},
      {-999, 4, "-999"}, {-1000, 4, "****"},    {INT32_MIN, 11, "-2147483648"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, integer(c.value, c.width)) << c.value;
}

// A harness made for each call holds only that call's output.
std::string consoleWrite(const Format& format, std::initializer_list<FormatValue> values = {}) {
  ConsoleHarness harness;
  writeFormatted(harness.state->files.console, format, values);
  return harness.output();
}

TEST(WriteFormatted, WholeWritesToTheConsole) {
  FixedText<65> name;
  assign(name, "scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new.TSF");
  // A slash ends a line, nX writes n blanks and a closing $ leaves the line open; the A edit
  // writes all 65 characters of the name, hence 21 blanks after its 44.
  EXPECT_EQ("          0 Grids Defined\n", consoleWrite("(1x,i10,' Grids Defined')"_fmt, {0}));
  EXPECT_EQ("\n\n PROGRAM TERMINATING NORMALLY\n", consoleWrite("(//1x,'PROGRAM TERMINATING NORMALLY')"_fmt));
  EXPECT_EQ("         Try Again\n\n", consoleWrite("(8x,' Try Again',/)"_fmt));
  EXPECT_EQ("\n Invalid latitude:  95.50\n", consoleWrite("(/1x,'Invalid latitude: ',f6.2)"_fmt, {95.5f}));
  EXPECT_EQ("        Valid range is 45.00 -> -90.0\n",
            consoleWrite("(8x,'Valid range is',f6.2,' -> -90.0')"_fmt, {45.0f}));
  EXPECT_EQ(" Valid years are 1901-2016\n", consoleWrite("(1x,'Valid years are ',i4, '-',i4)"_fmt, {1901, 2016}));
  EXPECT_EQ("\n yrmin=  1950 yrmax=  2016\n", consoleWrite("(/1x,'yrmin= ',i5,' yrmax= ',i5)"_fmt, {1950, 2016}));
  EXPECT_EQ("        Enter Max Latitude  [TOP]   ==> ", consoleWrite("(8x,'Enter Max Latitude  [TOP]   ==> ',$)"_fmt));
  EXPECT_EQ(" Output is in file :> scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new.TSF" + std::string(21, ' ') + "\n",
            consoleWrite("(1x,'Output is in file :> ',a)"_fmt, {name}));
  EXPECT_EQ("\n Program Gridsifter\n\n", consoleWrite("(/1x,'Program Gridsifter',/)"_fmt));
}

TEST(WriteFormatted, NotationDetails) {
  // Blanks outside literals, a trailing comma and text after the closing parenthesis are ignored;
  // descriptor letters may be upper case; an nX with nothing after it adds nothing.
  EXPECT_EQ("  ab  1\n", consoleWrite("( 2X , 'ab' , I3 , ) trailing"_fmt, {1}));
  EXPECT_EQ(" a\n", consoleWrite("(1x,'a',8x)"_fmt));
  // Writing stops at the first data descriptor without a value, after the literals before it.
  EXPECT_EQ("  1.00 and\n", consoleWrite("(f6.2,' and',f6.2,' never')"_fmt, {1.0f}));
  // A repeat count applies the descriptor once per value, a doubled quote inside a literal writes
  // one quote, and "()" writes an empty line.
  EXPECT_EQ(" 1 2 3\n", consoleWrite("(3i2)"_fmt, {1, 2, 3}));
  EXPECT_EQ("it's\n", consoleWrite("('it''s')"_fmt));
  EXPECT_EQ("\n", consoleWrite("()"_fmt));
}

TEST(WriteFormatted, InternalRecordIsBlankPaddedWithoutLineEnd) {
  FixedText<5> stretch;
  assign(stretch, "xxxxx");
  // The record is filled whole: i5 right-aligns 60 in five places, and the eight-character form
  // pads "ab 7" with blanks to eight, leaving the last two 'x' of the ten.
  writeFormatted(stretch, "(i5)"_fmt, {60});
  EXPECT_EQ("   60", view(stretch));
  char text[10];
  std::memset(text, 'x', sizeof text);
  writeFormatted(text, 8, "('ab',i2)"_fmt, {7});
  EXPECT_EQ(std::string("ab 7    xx"), std::string(text, 10));
}

TEST(WriteFormatted, ConsoleLineHeldOpenByDollarContinuesWithTheNextWrite) {
  ConsoleHarness harness;
  Console& console = harness.state->files.console;
  writeFormatted(console, "(1x,'FYOD ==> ',$)"_fmt);
  EXPECT_EQ(" FYOD ==> ", harness.output());  // already written out, before any read
  writeFormatted(console, "(1x,'next')"_fmt);
  // The 1x blank of the second write follows the held-open prompt on the same line.
  EXPECT_EQ(" FYOD ==>  next\n", harness.output());
}

// A double's F edit from its exact decimal expansion (which every double has, and to_chars gives in
// full when asked for enough digits), rounded half away from zero by hand.
std::string exactFixed(double value, int width, int decimals) {
  char digits[1200];
  // A double's exact fraction has at most 1074 digits, so 1100 show the values here in full, with
  // no rounding by to_chars.
  const auto end = std::to_chars(digits, digits + sizeof digits, std::fabs(value), std::chars_format::fixed, 1100).ptr;
  std::string text(digits, end);
  const size_t point = text.find('.');
  // kept holds the integer digits and the first `decimals` fraction digits as one digit string;
  // the next digit decides, so 2.675, stored as 2.67499..., keeps "267" and its '4' leaves it.
  std::string kept = text.substr(0, point) + text.substr(point + 1, static_cast<size_t>(decimals));
  if (text[point + 1 + static_cast<size_t>(decimals)] >= '5') {
    // The carry runs leftward through nines: 9.996 at two decimals keeps "999", the '6' turns it
    // into "000" and a leading '1' makes "1000", shown as 10.00.
    for (size_t i = kept.size(); i-- > 0;) {
      if (kept[i] != '9') {
        ++kept[i];
        break;
      }
      kept[i] = '0';
      if (i == 0) kept.insert(kept.begin(), '1');
    }
  }
  std::string shown = kept.substr(0, kept.size() - static_cast<size_t>(decimals)) + "." +
                      kept.substr(kept.size() - static_cast<size_t>(decimals));
  while (shown.size() > static_cast<size_t>(decimals) + 2 && shown[0] == '0') shown.erase(0, 1);
  // A result of only zeros takes no minus sign, matching -0.001 and -0.0 in the float table.
  const bool zero = shown.find_first_not_of("0.") == std::string::npos;
  if (std::signbit(value) && !zero) shown = "-" + shown;
  if (shown.size() > static_cast<size_t>(width)) return std::string(static_cast<size_t>(width), '*');
  return std::string(static_cast<size_t>(width) - shown.size(), ' ') + shown;
}

std::string real(double value, int width, int decimals) {
  std::string out(static_cast<size_t>(width), '?');
  formatReal(out.data(), value, width, decimals);
  return out;
}

// Values in double precision (unpacked packed values, coordinates of files' axes): their product by
// 10^d is rounded, so ties and near-ties are where a shortcut would go wrong.
TEST(FormatReal, DoublesRoundTheirExactValueHalfAwayFromZero) {
  std::vector<double> values = {
      4.37499990221113,  0.125,   -0.375, 1.005, 2.675, 0.145, 999.995, -99.995, 44.979166666666664,
      7.020833333333333, -179.75, 1e-300};
  // Every midpoint between hundredths from -100 to 100, each with the neighbouring double on both
  // sides, so exact ties and values one step off a tie are all checked.
  for (int k = -20000; k <= 20000; ++k) {
    const double tie = k / 200.0;  // halfway between hundredths, exact or not
    values.insert(values.end(), {tie, std::nextafter(tie, -1e9), std::nextafter(tie, 1e9)});
  }
  uint64_t seed = 2027;
  for (int i = 0; i < 20000; ++i) {
    // A 64-bit linear congruential step from a fixed seed gives the same 20000 values on every
    // run, spread from 0 to about 1620.
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    values.push_back(static_cast<double>(static_cast<int64_t>(seed >> 20) % 200000000) / 123457.0);
  }
  for (const double v : values) {
    for (const auto& [width, decimals] : {std::pair{6, 2}, std::pair{9, 3}}) {
      // ASSERT stops at the first mismatch instead of reporting thousands of them.
      ASSERT_EQ(exactFixed(v, width, decimals), real(v, width, decimals)) << std::hexfloat << v << " f" << width;
    }
  }
}

}  // namespace

namespace {

// Every F and I descriptor of the program against the slow exact reference, over values of the
// shapes the program meets and over random bit patterns.
TEST(FieldEdits, AgreeWithTheExactReference) {
  struct Descriptor {
    int width, decimals;
  } descriptors[] = {{6, 2}, {7, 2}, {8, 2}, {9, 3}, {10, 3}};
  std::vector<float> values;
  // Every seventh hundredth from -1000 to 1000, rounded to float.
  for (int hundredths = -100000; hundredths <= 100000; hundredths += 7)
    values.push_back(static_cast<float>(hundredths) / 100.0f);
  // Each is an odd multiple of 1/16, a tie for the three-decimal edits: 0.0625 lies halfway
  // between 0.062 and 0.063.
  for (int k = -2000; k <= 2000; ++k) values.push_back(static_cast<float>(k) * 0.125f + 0.0625f);  // exact ties
  uint32_t seed = 2024;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 1664525u + 1013904223u;
    float v;
    // Raw seed bits read as a float cover every exponent, infinities and NaNs among them; the
    // second value scales a six-digit fraction by 2^-6 up to 2^17.
    std::memcpy(&v, &seed, sizeof v);
    values.push_back(v);
    values.push_back(std::ldexp(static_cast<float>(seed % 1000000) / 1000000.0f, static_cast<int>(seed % 24) - 6));
  }
  for (const Descriptor& d : descriptors) {
    for (float v : values) {
      ASSERT_EQ(referenceFixed(v, d.width, d.decimals), real(v, d.width, d.decimals))
          << "value " << std::hexfloat << v << " f" << d.width << "." << d.decimals;
    }
  }
  for (int width : {4, 5, 6, 10}) {
    for (int32_t v : {0, 1, -1, 9, -9, 999, -999, 1000, 9999, -9999, 10000, 99999, 123456, 999999, 1000000, 2147483647,
                      -2147483647 - 1}) {
      ASSERT_EQ(referenceInteger(v, width), integer(v, width)) << v << " i" << width;
    }
  }
}

}  // namespace
