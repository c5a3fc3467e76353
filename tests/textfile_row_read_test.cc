#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/row_read_text.h"
#include "textfile/row_read.h"

namespace {

TEST(RowReadPlan, TakesTheComposedTextsApart) {
  struct Case {
    const char* text;
    int64_t values;
    bool valid;
    int64_t reach;
  };
  const Case cases[] = {
      {"(2040x,60f6.2)", 60, true, 2400},
      {"(720f6.2)", 720, true, 4320},
      {"(20f6.2,4080x,20f6.2)", 40, true, 4320},
      {"(380f6.2,340f6.2)", 720, true, 4320},
      {"( 12X , 2F6.2 )   ", 2, true, 24},  // blanks and capitals
      {"(f6.2,3x,f6.2)", 2, true, 15},      // a missing count is 1
      {"(10f6.2)", 4, true, 24},            // the read ends once every value is filled
      {"(2700x,0f6.2)", 0, false, 0},       // a repeat count of 0 anywhere
      {"(0f6.2,4320x,20f6.2)", 20, false, 0},
      {"(5f6.2,0x)", 5, false, 0},
      {"(5f6.2)", 6, false, 0},  // too few fields for the values
      {"(5i6)", 5, false, 0},    // anything but X and F6.2
      {"(5f7.2)", 5, false, 0},
      {"5f6.2", 5, false, 0},
      {"(5f6.2", 5, false, 0},
      {"(-5f6.2)", 5, false, 0},
  };
  for (const Case& c : cases) {
    const RowReadPlan plan = planFromFormatText(c.text, c.values);
    EXPECT_EQ(plan.valid, c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(plan.reach, c.reach) << c.text;
    }
  }
}

std::vector<float> readWith(const char* format, int64_t count, const std::string& record, bool* ok = nullptr) {
  const RowReadPlan plan = planFromFormatText(format, count);
  EXPECT_TRUE(plan.valid) << format;
  std::vector<float> values(static_cast<size_t>(count), -1.0f);
  const bool read = readRow(plan, record, values.data());
  if (ok != nullptr) {
    *ok = read;
  } else {
    EXPECT_TRUE(read) << format << " on '" << record << "'";
  }
  return values;
}

TEST(RowRead, OrdinaryBoxSkipsTheColumnsWestOfIt) {
  const std::string record = "  1.00  2.00  3.00  4.00 12a.4  6.00";
  EXPECT_EQ(readWith("(12x,2f6.2)", 2, record), (std::vector<float>{3.0f, 4.0f}));
  // A bad field the read skips is never converted.
  EXPECT_EQ(readWith("(30x,1f6.2)", 1, record), std::vector<float>{6.0f});
  bool ok = true;
  readWith("(18x,2f6.2)", 2, record, &ok);
  EXPECT_FALSE(ok);
}

TEST(RowRead, DateLineBoxReadsTheFirstAndTheLastColumns) {
  const std::string record = "  1.00  2.00  3.00  4.00  5.00  6.00";
  EXPECT_EQ(readWith("(2f6.2,12x,2f6.2)", 4, record), (std::vector<float>{1.0f, 2.0f, 5.0f, 6.0f}));
  EXPECT_EQ(readWith("(3f6.2,3f6.2)", 6, record), (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}));
}

TEST(RowRead, ShortRecordsReadAsBlanks) {
  // The record stops inside the second field and long before the fourth: '  12' reads as '  12  '.
  EXPECT_EQ(readWith("(4f6.2)", 4, "  1.50  12"), (std::vector<float>{1.5f, 0.12f, 0.0f, 0.0f}));
  // A skip never moves past the end; the fields after it are all missing.
  EXPECT_EQ(readWith("(100x,2f6.2)", 2, "  1.50  2.50"), (std::vector<float>{0.0f, 0.0f}));
  EXPECT_EQ(readWith("(2f6.2)", 2, ""), (std::vector<float>{0.0f, 0.0f}));
}

TEST(RowRead, ACommaEndsAFieldEarly) {
  // '1.5,' ends at the comma and the next field starts right after it.
  EXPECT_EQ(readWith("(4f6.2)", 4, "1.5,2.25,  3.75,,"), (std::vector<float>{1.5f, 2.25f, 3.75f, 0.0f}));
  // A comma ends the field even where the field would run past the record's end.
  EXPECT_EQ(readWith("(3f6.2)", 3, "  1.00 25,1"), (std::vector<float>{1.0f, 0.25f, 0.01f}));
  // Commas in skipped characters change nothing.
  EXPECT_EQ(readWith("(6x,1f6.2)", 1, "1,2,3,  4.50"), std::vector<float>{4.5f});
}

TEST(RowRead, EveryValueOfAFullRecord) {
  std::string record;
  std::vector<float> expected;
  for (int c = 1; c <= 720; ++c) {
    char field[8];
    std::snprintf(field, sizeof field, "%6.2f", (c % 2 ? -1 : 1) * (c * 0.13));
    record += field;
    expected.push_back(static_cast<float>(std::strtod(field, nullptr)));
  }
  EXPECT_EQ(readWith("(720f6.2)", 720, record), expected);
}

}  // namespace
