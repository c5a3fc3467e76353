// Values held as hundredths, and the row read that takes only the land fields of a record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "support/row_read_text.h"
#include "text/field_format.h"
#include "textfile/field.h"
#include "textfile/land_rows.h"

namespace {

TEST(Hundredths, EveryHundredthsValueRoundTripsThroughItsFieldText) {
  for (int32_t h = -kMaxHundredths; h <= kMaxHundredths; ++h) {
    const int16_t hundredths = static_cast<int16_t>(h);
    const float value = fromHundredths(hundredths);
    ASSERT_EQ(toHundredths(value), hundredths) << h;
    // The field the data file would hold for it, when it fits six characters.
    char field[7] = {};
    formatReal(field, value, 6, 2);
    if (field[0] == '*') continue;
    int16_t read = 0;
    ASSERT_TRUE(fieldHundredths(field, read)) << "'" << field << "'";
    ASSERT_EQ(read, hundredths) << "'" << field << "'";
    float converted = 0.0f;
    ASSERT_TRUE(convertField(field, converted));
    ASSERT_EQ(converted, value) << "'" << field << "'";
  }
}

TEST(Hundredths, OtherShapesAndValuesAreLeftToTheExactConversion) {
  struct Case {
    const char* field;
    bool taken;
    int16_t hundredths;
  };
  // Accepted: what convertField reads the same way; refused: everything else, untouched.
  const Case cases[] = {
      {" +1.23", true, 123},   {" 01.23", true, 123},   {"-01.23", true, -123}, {" -0.00", true, 0},
      {"-99.99", true, -9999}, {"327.67", true, 32767}, {"327.68", false, 0},   {"999.99", false, 0},
      {"  1234", false, 0},    {" 1.234", false, 0},    {" 1.5e3", false, 0},   {"   NaN", false, 0},
      {" 12a.4", false, 0},    {" 1,.23", false, 0},    {" 1\t.23", false, 0},  {"1.23  ", false, 0},
      {"--1.23", false, 0},    {" 1. 23", false, 0},
  };
  for (const Case& c : cases) {
    int16_t h = 77;
    EXPECT_EQ(fieldHundredths(c.field, h), c.taken) << "'" << c.field << "'";
    if (!c.taken) {
      EXPECT_EQ(h, 77) << "'" << c.field << "'";
      continue;
    }
    EXPECT_EQ(h, c.hundredths) << "'" << c.field << "'";
    float value = 0.0f;
    ASSERT_TRUE(convertField(c.field, value));
    EXPECT_EQ(fromHundredths(h), value) << "'" << c.field << "'";
  }
  const float inf = std::numeric_limits<float>::infinity();
  for (const float v : {std::nanf(""), inf, -inf, 327.675f, -400.0f, 1.005f, 0.125f, 1e-3f}) {
    EXPECT_EQ(toHundredths(v), kNotHundredths) << v;
  }
  EXPECT_EQ(toHundredths(-0.0f), 0);
}

// A record of 720 fields: land (stored) where `land` says so, the sea marker elsewhere.
std::string landRecord(const std::vector<bool>& land) {
  std::string record;
  for (size_t c = 0; c < land.size(); ++c) {
    char field[8] = {};
    formatReal(field, land[c] ? static_cast<float>(c % 50) / 4.0f - 5.0f : -99.99f, 6, 2);
    record += field;
  }
  return record;
}

struct RowCase {
  const char* format;
  int64_t values;
  int firstColumn;  // of the first value (0-based), for ordinary rows
};

TEST(LandRows, TakesTheStoredFieldsOfRecordsInTheDataFilesShape) {
  std::vector<bool> land(720);
  for (int c = 0; c < 720; ++c) land[c] = (c / 7) % 3 != 0;
  const std::string record = landRecord(land);

  // The whole row, a part of it after a skip, and both date-line segments.
  const RowReadPlan whole = planFromFormatText("(720f6.2)", 720);
  const RowReadPlan part = planFromFormatText("(2040x,60f6.2)", 60);
  const RowReadPlan dateLine = planFromFormatText("(20f6.2,4080x,20f6.2)", 40);
  const auto columnOf = [](const RowReadPlan& plan, int64_t k) -> int {
    if (plan.valueCount == 60) return 340 + static_cast<int>(k);
    if (plan.valueCount == 40) return k < 20 ? static_cast<int>(k) : 700 + static_cast<int>(k - 20);
    return static_cast<int>(k);
  };
  for (const RowReadPlan* plan : {&whole, &part, &dateLine}) {
    SCOPED_TRACE(plan->valueCount);
    ASSERT_TRUE(plan->valid);
    // Slots count the land values of the row read in order; one box row.
    std::vector<int32_t> slotOf;
    int32_t stored = 0;
    for (int64_t k = 0; k < plan->valueCount; ++k) slotOf.push_back(land[columnOf(*plan, k)] ? stored++ : -1);
    const LandRows rows = planLandRows(*plan, 1, [&](int32_t, int64_t k) { return slotOf[k]; });

    std::vector<int16_t> got(stored, 0);
    ASSERT_TRUE(readLandRow(rows, 0, record, got.data()));
    std::vector<float> values(stored, 0.0f);
    ASSERT_TRUE(readLandRow(rows, 0, record, values.data()));
    // The same values as the exact row read.
    std::vector<float> exact(static_cast<size_t>(plan->valueCount));
    ASSERT_TRUE(readRow(*plan, record, exact.data()));
    for (int64_t k = 0; k < plan->valueCount; ++k) {
      if (slotOf[k] < 0) continue;
      EXPECT_EQ(fromHundredths(got[slotOf[k]]), exact[k]) << k;
      EXPECT_EQ(values[slotOf[k]], exact[k]) << k;
    }

    // Records the fast read must leave to the exact one.
    const int firstLand = columnOf(*plan, 0) + (land[columnOf(*plan, 0)] ? 0 : 7);
    const int firstSea = [&] {
      for (int64_t k = 0;; ++k)
        if (slotOf[k] < 0) return columnOf(*plan, k);
    }();
    std::string seaDiffers = record, landOdd = record, tabSkipped = record, returnSkipped = record;
    seaDiffers.replace(static_cast<size_t>(firstSea) * 6, 6, "-99.98");
    landOdd.replace(static_cast<size_t>(firstLand) * 6, 6, " 1.5e3");
    tabSkipped[2039] = '\t';
    returnSkipped[4000] = '\r';
    for (const std::string& odd : {seaDiffers, landOdd, record.substr(0, static_cast<size_t>(plan->reach) - 1)}) {
      EXPECT_FALSE(readLandRow(rows, 0, odd, got.data()));
    }
    // A tab or a carriage return in a field or in characters passed over before the last field moves
    // the fields after it; after the last field it does not matter.
    EXPECT_FALSE(readLandRow(rows, 0, tabSkipped, got.data()));
    EXPECT_EQ(readLandRow(rows, 0, returnSkipped, got.data()), plan == &part);
  }
}

}  // namespace
