// Time axes decoded by CF rules and checked to be monthly.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "netcdf/time_axis.h"

namespace {

struct Decoded {
  bool ok;
  NcTime time;
  std::string error;
};

// "x.nc" is only the name that messages quote. An empty calendar means the axis declares none.
Decoded decode(const std::vector<double>& values, const std::string& units, const std::string& calendar = "") {
  Decoded d;
  d.ok = decodeMonthlyAxis(values.data(), values.size(), units, calendar, "x.nc", d.time, d.error);
  return d;
}

// Worked values: 744 hours is 31 days and 1416 is 59, so each marks the start of the next month.
// 30 days from the reference is the 31st of its first month. A value a hair before a month's start
// counts to that month, so 30.9999999 gives firstMonth 2. 2.9999999f passes through float rounding
// first.
TEST(TimeAxis, MonthlyAxesOfEveryUnitCalendarAndPlaceInTheMonth) {
  const struct {
    const char* name;
    std::vector<double> values;
    const char* units;
    const char* calendar;
    int32_t firstYear, firstMonth;
  } cases[] = {
      {"mid-month days", {380.5, 410, 439.5, 470}, "days since 1900-1-1", "standard", 1901, 1},
      {"the 16th, no calendar", {380, 411, 439}, "days since 1900-01-01", "", 1901, 1},
      {"first of the month in hours", {0, 744, 1416, 2160}, "hours since 1901-01-01 00:00:00", "gregorian", 1901, 1},
      {"last of the month", {30, 58, 89, 119}, "days since 1901-01-01", "proleptic_gregorian", 1901, 1},
      {"minutes", {0, 44640, 84960}, "minutes since 1901-01-01", "", 1901, 1},
      {"seconds, from December", {0, 2678400, 5356800}, "seconds since 1900-12-01 00:00:00", "", 1900, 12},
      {"a start a hair early", {30.9999999, 58.9999999}, "days since 1901-01-01", "", 1901, 2},
      {"a float axis of months", {0, 1, 2, 2.9999999f}, "months since 1901-01-01", "", 1901, 1},
      {"mid-month months, not January", {0.5, 1.5, 2.5}, "months since 1990-7", "360_day", 1990, 7},
      {"ISO reference with zone", {15, 45}, "days since 2000-01-01T00:00:00Z", "", 2000, 1},
      {"reference with a time and an offset", {14, 45}, "days since 1900-1-1 0:0:0.0 +05:30", "", 1900, 1},
      {"a reference at noon", {0, 1}, "days since 1901-01-31 12:00", "", 1901, 1},
      {"noleap keeps February short", {365 * 51 + 58, 365 * 51 + 59}, "days since 1850-01-01", "noleap", 1901, 2},
      {"365_day", {0, 31}, "days since 2000-01-01", "365_day", 2000, 1},
      {"all_leap has 29 February days", {59, 60}, "days since 1901-01-01", "all_leap", 1901, 2},
      {"360_day", {14, 44, 74, 104}, "days since 1901-01-01", "360_day", 1901, 1},
      {"julian", {0, 31, 60}, "days since 1900-01-01", "julian", 1900, 1},
      {"standard before 1582 counts Julian leap years", {59, 60}, "days since 1500-01-01", "standard", 1500, 2},
      {"across the Gregorian reform", {0, 25, 55}, "days since 1582-10-01", "standard", 1582, 10},
  };
  for (const auto& c : cases) {
    const Decoded d = decode(c.values, c.units, c.calendar);
    ASSERT_TRUE(d.ok) << c.name << ": " << d.error;
    EXPECT_EQ(d.time.firstYear, c.firstYear) << c.name;
    EXPECT_EQ(d.time.firstMonth, c.firstMonth) << c.name;
    EXPECT_EQ(d.time.monthCount, static_cast<int64_t>(c.values.size())) << c.name;
  }
}

TEST(TimeAxis, CalendarAndDescriptionForTheManifest) {
  Decoded d = decode({380, 411, 439}, "days since 1900-01-01", "");
  ASSERT_TRUE(d.ok) << d.error;
  // An axis without a calendar is reported as standard; the description adds "by default".
  EXPECT_EQ(d.time.calendar, "standard");
  EXPECT_EQ(d.time.description, "1901-01 to 1901-03, 3 months (days since 1900-01-01, calendar standard by default)");
  // The calendar name is matched in any case and reported in lower case. One value makes a
  // one-month axis, written in the singular.
  d = decode({14}, "days since 1901-01-01", "NoLeap");
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_EQ(d.time.calendar, "noleap");
  EXPECT_EQ(d.time.description, "1901-01 to 1901-01, 1 month (days since 1901-01-01, calendar noleap)");
}

TEST(TimeAxis, AxesThatAreNotMonthlyNameTheStepAndItsDates) {
  const double nan = std::nan("");
  const struct {
    const char* name;
    std::vector<double> values;
    const char* units;
    const char* calendar;
    const char* error;
  } cases[] = {
      {"a gap",
       {380.5, 410, 439.5, 500.5},
       "days since 1900-1-1",
       "",
       "the time axis of x.nc is not monthly: step 3 goes from 1901-03-16 12:00 to 1901-05-16 12:00 (no value for "
       "1901-04)"},
      {"a longer gap",
       {14, 380},
       "days since 1901-01-01",
       "",
       "the time axis of x.nc is not monthly: step 1 goes from 1901-01-15 to 1902-01-16 (no values for 1901-02 to "
       "1901-12)"},
      {"a duplicate",
       {380, 385},
       "days since 1900-01-01",
       "",
       "the time axis of x.nc is not monthly: step 1 goes from 1901-01-16 to 1901-01-21 (two values in 1901-01)"},
      {"daily",
       {0, 1, 2},
       "days since 1901-01-01",
       "",
       "the time axis of x.nc is not monthly: step 1 goes from 1901-01-01 to 1901-01-02 (two values in 1901-01)"},
      {"backwards",
       {45, 14},
       "days since 1901-01-01",
       "",
       "the time axis of x.nc is not monthly: step 1 goes from 1901-02-15 to 1901-01-15 (back in time)"},
      {"yearly months",
       {0, 12},
       "months since 1901-01-01",
       "",
       "the time axis of x.nc is not monthly: step 1 goes from 1901-01 to 1902-01 (no values for 1901-02 to 1901-12)"},
      {"a month skipped by the 360_day calendar",
       {14, 74},
       "days since 1901-01-01",
       "360_day",
       "the time axis of x.nc is not monthly: step 1 goes from 1901-01-15 to 1901-03-15 (no value for 1901-02)"},
      {"a missing value", {14, nan}, "days since 1901-01-01", "", "the time axis of x.nc: value 2 is not a time"},
      {"no values", {}, "days since 1901-01-01", "", "the time axis of x.nc has no values"},
      {"an unknown calendar",
       {14},
       "days since 1901-01-01",
       "lunar",
       "the time axis of x.nc has the calendar \"lunar\"; known are standard, gregorian, proleptic_gregorian, julian, "
       "noleap, 365_day, all_leap, 366_day, 360_day"},
      {"no calendar at all", {14}, "days since 1901-01-01", "none", nullptr},
      {"years",
       {0},
       "years since 1901-01-01",
       "",
       "the time axis of x.nc has the units \"years since 1901-01-01\": the unit \"years\" is not one of seconds, "
       "minutes, hours, days, months"},
      {"no reference",
       {0},
       "days",
       "",
       "the time axis of x.nc has the units \"days\": they are not of the form \"UNIT since DATE\""},
      {"a reference that is no date",
       {0},
       "days since the start",
       "",
       "the time axis of x.nc has the units \"days since the start\": the reference date is not a date"},
      {"a bad month", {0}, "days since 1901-13-01", "", nullptr},
      {"a time of day below zero",
       {0},
       "days since 1901-01-01 00:-01",
       "",
       "the time axis of x.nc has the units \"days since 1901-01-01 00:-01\": the reference date is not a date"},
      {"a day February lacks",
       {0},
       "days since 1901-02-29",
       "",
       "the time axis of x.nc has the units \"days since 1901-02-29\": the reference date is not a date of its "
       "calendar"},
  };
  for (const auto& c : cases) {
    const Decoded d = decode(c.values, c.units, c.calendar);
    EXPECT_FALSE(d.ok) << c.name;
    // A null expected text checks only the failure and the file name.
    if (c.error != nullptr) {
      EXPECT_EQ(d.error, c.error) << c.name;
    }
    EXPECT_NE(d.error.find("x.nc"), std::string::npos) << c.name << ": " << d.error;
  }
}

TEST(TimeAxis, LongAxesFromAnyStart) {
  // 124 years of mid-month days in the standard calendar, and the same months in noleap and 360_day.
  const struct {
    const char* calendar;
    // 0 selects the Gregorian month lengths instead of a fixed year.
    double yearDays;  // 0: the Gregorian months
  } calendars[] = {{"standard", 0}, {"noleap", 365}, {"360_day", 360}};
  for (const auto& cal : calendars) {
    std::vector<double> values;
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    double start = 0;
    for (int k = 0; k < 124 * 12; ++k) {
      const int year = 1901 + k / 12, month = k % 12;
      double length = kDays[month];
      if (cal.yearDays == 360) length = 30;
      // Within these years the years divisible by 4 are exactly the Gregorian leap years.
      if (cal.yearDays == 0 && month == 1 && year % 4 == 0 && year != 1900) length = 29;
      // Each value is the middle of its month. The first is 15.5, and a 28-day month that starts
      // at day 31 gives 45.
      values.push_back(start + length / 2);
      start += length;
    }
    const Decoded d = decode(values, "days since 1901-01-01 00:00:00", cal.calendar);
    ASSERT_TRUE(d.ok) << cal.calendar << ": " << d.error;
    // 124 years of 12 months give 1488.
    EXPECT_EQ(d.time.monthCount, 1488);
    // The first 19 characters hold the first and last month and the comma after them.
    EXPECT_EQ(d.time.description.substr(0, 19), "1901-01 to 2024-12,") << cal.calendar;
  }
}

}  // namespace
