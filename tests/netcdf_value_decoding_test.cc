// Stored numbers to values or missing months, by the CF attributes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "netcdf/value_decoding.h"

namespace {

// Builds an attribute that counts as given, whose own stored type may differ from the variable's,
// as with the double missing_value list on a float variable below.
NcNumbers numbers(nc_type type, std::vector<double> values) {
  NcNumbers n;
  n.present = true;
  n.type = type;
  n.values = std::move(values);
  return n;
}

// Checks the attributes and then builds the decoding, with "v" as the name for errors. A failure
// in either step fails the test and shows the error text, and d is returned as it stands either
// way.
NcDecoding decodingOf(const NcValueAttributes& attributes) {
  NcDecoding d;
  std::string error;
  EXPECT_TRUE(checkNcValueAttributes(attributes, "v", error)) << error;
  EXPECT_TRUE(makeNcDecoding(attributes, "v", d, error)) << error;
  return d;
}

// A decoded number as the writers take it: packed integers, held as stored, unpacked in double.
template <typename T>
float unpacked(const NcTypedDecoding<T>& typed, float v) {
  // When the decoding keeps values packed, v holds the stored integer, and unpacking is done in
  // double with one rounding to float at the end. For example, with scale 0.01 and offset 0.5, a
  // stored 1150 gives 1150 * 0.01 + 0.5 = 12.0 and so 12.0f.
  return typed.keepPacked ? static_cast<float>(static_cast<double>(v) * typed.scale + typed.offset) : v;
}

// "missing" or the value, for each stored number.
template <typename T>
std::vector<std::string> decodeAll(const NcValueAttributes& attributes, const std::vector<T>& raw) {
  const NcTypedDecoding<T> typed = typedDecoding<T>(decodingOf(attributes));
  std::vector<std::string> out;
  for (T r : raw) {
    float v = 0;
    // A false from decodeValue marks the stored number as missing, and anything else is unpacked
    // and printed.
    out.push_back(decodeValue(typed, r, v) ? std::to_string(unpacked(typed, v)) : "missing");
  }
  return out;
}

const float kNan = std::numeric_limits<float>::quiet_NaN();

TEST(ValueDecoding, FillMissingAndNanAreMissingAndOtherFloatsStayWhatTheyAre) {
  NcValueAttributes a;
  a.type = NC_FLOAT;
  a.fillValue = numbers(NC_FLOAT, {-99999});
  a.missingValue = numbers(NC_DOUBLE, {1e30, -999});  // a list, in double for float values
  // NaN counts as missing though no attribute names it, while 9.96921e36f matches no declared
  // value and is kept as it is.
  EXPECT_EQ(decodeAll<float>(a, {-99999.0f, 1e30f, -999.0f, kNan, 1.25f, -0.01f, 9.96921e36f}),
            (std::vector<std::string>{"missing", "missing", "missing", "missing", std::to_string(1.25f),
                                      std::to_string(-0.01f), std::to_string(9.96921e36f)}));
  EXPECT_EQ(decodingOf(a).description, "_FillValue -99999, missing_value 1e+30 -999, float values");
}

TEST(ValueDecoding, PackedValuesAreCheckedPackedAndUnpackedInDouble) {
  NcValueAttributes a;
  a.type = NC_SHORT;
  a.fillValue = numbers(NC_SHORT, {-32767});
  // The valid range is in packed short units and is tested on the stored integer, before any
  // scaling.
  a.validRange = numbers(NC_SHORT, {-1300, 1300});
  a.scaleFactor = numbers(NC_DOUBLE, {0.01});
  a.addOffset = numbers(NC_DOUBLE, {0.5});
  const NcTypedDecoding<int16_t> d = typedDecoding<int16_t>(decodingOf(a));
  float v = 0;
  // The value at h is stored as h - 50, so it unpacks as (h - 50) * 0.01 + 0.5 = h / 100. For h =
  // -1200 that is -1250 * 0.01 + 0.5 = -12.0, and all stored values from -1250 to 1150 lie inside
  // -1300 .. 1300.
  for (int h = -1200; h <= 1200; ++h) {
    ASSERT_TRUE(decodeValue(d, static_cast<int16_t>(h - 50), v)) << h;
    ASSERT_EQ(v, static_cast<float>(h - 50)) << h;                   // held as stored
    ASSERT_EQ(unpacked(d, v), static_cast<float>(h) / 100.0f) << h;  // the float of h / 100, exactly
  }
  // -32767 is the fill value, and -1301, 1301 and 32000 lie outside the valid range.
  for (int16_t missing : {int16_t{-32767}, int16_t{-1301}, int16_t{1301}, int16_t{32000}})
    EXPECT_FALSE(decodeValue(d, missing, v)) << missing;
  EXPECT_EQ(decodingOf(a).description,
            "_FillValue -32767, valid_range -1300 .. 1300, scale_factor 0.01, add_offset 0.5, short values");
}

TEST(ValueDecoding, ValidBoundsAloneOrInUnpackedUnits) {
  NcValueAttributes a;
  a.type = NC_INT;
  a.validMin = numbers(NC_INT, {-10});
  EXPECT_EQ(decodeAll<int32_t>(a, {-11, -10, 1000000}),
            (std::vector<std::string>{"missing", std::to_string(-10.0f), std::to_string(1e6f)}));
  // Assigning {} makes valid_min absent again, so only valid_max applies next.
  a.validMin = {};
  a.validMax = numbers(NC_INT, {10});
  EXPECT_EQ(decodeAll<int32_t>(a, {-1000000, 10, 11}),
            (std::vector<std::string>{std::to_string(-1e6f), std::to_string(10.0f), "missing"}));

  // A range of the scale factor's type, not the values': it bounds unpacked values.
  NcValueAttributes p;
  p.type = NC_SHORT;
  p.scaleFactor = numbers(NC_FLOAT, {0.5});
  p.validRange = numbers(NC_FLOAT, {-5, 5});
  // With scale 0.5, -11 unpacks to -5.5 and 11 to 5.5, both outside -5 .. 5, while -10 and 10
  // unpack to exactly the bounds and are kept.
  EXPECT_EQ(decodeAll<int16_t>(p, {-11, -10, 10, 11}),
            (std::vector<std::string>{"missing", std::to_string(-5.0f), std::to_string(5.0f), "missing"}));
  EXPECT_EQ(decodingOf(p).description,
            "valid_range -5 .. 5, valid range in unpacked units, scale_factor 0.5, short values");
}

TEST(ValueDecoding, UnsignedBytesOfAClassicFile) {
  // _Unsigned bytes: stored -1 is 255; a signed fill attribute means the same bits.
  NcValueAttributes a;
  a.type = NC_BYTE;
  // With the unsigned flag, the decoding's type becomes NC_UBYTE and stored numbers are read as
  // uint8_t, so the fill of -1 matches 255.
  a.unsignedFlag = true;
  a.fillValue = numbers(NC_BYTE, {-1});
  a.scaleFactor = numbers(NC_FLOAT, {0.1f});
  a.addOffset = numbers(NC_FLOAT, {-10});
  const NcDecoding d = decodingOf(a);
  EXPECT_EQ(d.type, NC_UBYTE);
  // The stored 200 unpacks in double as 200 * 0.1f - 10, and only that result is rounded to float.
  EXPECT_EQ(decodeAll<uint8_t>(a, {255, 0, 200}),
            (std::vector<std::string>{"missing", std::to_string(-10.0f),
                                      std::to_string(static_cast<float>(200 * static_cast<double>(0.1f) - 10))}));
}

TEST(ValueDecoding, MissingValuesATypeCannotHoldMatchNothing) {
  NcValueAttributes a;
  a.type = NC_BYTE;
  // A byte cannot hold 1e30 or 0.5, so neither matches any value, and only -128 marks a byte as
  // missing.
  a.missingValue = numbers(NC_DOUBLE, {1e30, 0.5, -128});
  EXPECT_EQ(decodeAll<signed char>(a, {-128, 0, 127}),
            (std::vector<std::string>{"missing", std::to_string(0.0f), std::to_string(127.0f)}));
}

TEST(ValueDecoding, HugeValuesAreCountedNotHidden) {
  EXPECT_TRUE(isUndeclaredHuge(1e30f));
  EXPECT_TRUE(isUndeclaredHuge(-9.96921e36f));
  EXPECT_TRUE(isUndeclaredHuge(std::numeric_limits<float>::infinity()));
  EXPECT_FALSE(isUndeclaredHuge(-99999.0f));
  EXPECT_FALSE(isUndeclaredHuge(1000.0f));
  // A double beyond float's range becomes infinity, and counts.
  NcValueAttributes a;
  a.type = NC_DOUBLE;
  const NcTypedDecoding<double> d = typedDecoding<double>(decodingOf(a));
  float v = 0;
  // 1e300 is beyond float's range, so the decoded float is infinity.
  ASSERT_TRUE(decodeValue(d, 1e300, v));
  EXPECT_TRUE(isUndeclaredHuge(v));
}

TEST(ValueDecoding, VariablesThatHoldNoNumbersOrOddRangesAreRefused) {
  NcValueAttributes a;
  NcDecoding d;
  std::string error;
  a.type = NC_CHAR;
  // The name passed in begins the error text.
  EXPECT_FALSE(makeNcDecoding(a, "the variable v of x.nc", d, error));
  EXPECT_EQ(error, "the variable v of x.nc holds char values; readable are byte, short, int, float and double");
  a.type = NC_FLOAT;
  // A valid_range attribute with one number instead of two is refused.
  a.validRange = numbers(NC_FLOAT, {1});
  EXPECT_FALSE(makeNcDecoding(a, "the variable v of x.nc", d, error));
  EXPECT_EQ(error, "the variable v of x.nc has a valid_range of 1 values, not 2");
}

}  // namespace
