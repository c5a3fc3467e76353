// Numbers and degree labels as the pictures and the mean file write them.
#include <gtest/gtest.h>

#include <string>

#include "picture/svg_text.h"

// Each case gives a value, its number of decimals, what appendFixed should write (every decimal
// kept) and what appendNumber should write (trailing zeros and a bare point dropped). -0.00004 at
// 4 decimals rounds to zero and is expected without a sign, while -0.00005001 lies past the
// halfway point and keeps -0.0001. The exact tie 1.25 at one decimal is expected as 1.2.
TEST(PictureText, NumbersAreShortAndNeverNegativeZero) {
  const struct {
    double value;
    int decimals;
    const char* fixed;
    const char* shortest;
  } cases[] = {
      {0.0, 4, "0.0000", "0"},       {-0.00004, 4, "0.0000", "0"}, {-0.00005001, 4, "-0.0001", "-0.0001"},
      {1.25, 1, "1.2", "1.2"},       {-3.5, 2, "-3.50", "-3.5"},   {12.0, 2, "12.00", "12"},
      {899.999, 2, "900.00", "900"}, {0.5, 0, "0", "0"},           {-2.00004, 4, "-2.0000", "-2"},
  };
  for (const auto& c : cases) {
    std::string fixed;
    appendFixed(fixed, c.value, c.decimals);
    EXPECT_EQ(fixed, c.fixed) << c.value;
    std::string shortest;
    appendNumber(shortest, c.value, c.decimals);
    EXPECT_EQ(shortest, c.shortest) << c.value;
  }
}

// Longitudes outside -180 .. 180 are expected to wrap by 360: 185 becomes -175 (175°W), -190
// becomes 170 (170°E) and 360 becomes 0. Zero and ±180 carry no letter.
TEST(PictureText, DegreeLabels) {
  EXPECT_EQ(latitudeLabel(52.5), "52.5\u00b0N");
  EXPECT_EQ(latitudeLabel(-0.25), "0.25\u00b0S");
  EXPECT_EQ(latitudeLabel(0), "0\u00b0");
  EXPECT_EQ(longitudeLabel(-10), "10\u00b0W");
  EXPECT_EQ(longitudeLabel(180), "180\u00b0");
  EXPECT_EQ(longitudeLabel(-180), "180\u00b0");
  EXPECT_EQ(longitudeLabel(185), "175\u00b0W");  // east of the meridian in a map across it
  EXPECT_EQ(longitudeLabel(360), "0\u00b0");
  EXPECT_EQ(longitudeLabel(-190), "170\u00b0E");
}

TEST(PictureText, NamesAreEscaped) {
  std::string text;
  // The five XML special characters become entities, and the control byte 0x01 is expected to come
  // out as '?'.
  appendEscaped(text, "a<b>&\"c'\x01");
  EXPECT_EQ(text, "a&lt;b&gt;&amp;&quot;c&apos;?");
}
