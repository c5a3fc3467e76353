/*
 * Turns months into days since 1901-01-01 for the time axis, with each month's bounds and middle
 * built from two day counts.
 */
#include "netcdf/region_axes.h"

int64_t daysSince1901(int32_t year, int32_t month) {
  // Days from 0000-03-01 of the proleptic Gregorian calendar, years starting in March so that the
  // leap day comes last.
  const auto daysFromMarch0 = [](int64_t y, int64_t m) {
    // January and February count as months 11 and 12 of the year before.
    if (m <= 2) y -= 1;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yearOfEra = y - era * 400;
    // Days from March 1 to the month's first day: April gives (153 + 2) / 5 = 31.
    const int64_t dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra;
  };
  return daysFromMarch0(year, month) - daysFromMarch0(1901, 1);
}

MonthBounds monthBounds(int32_t yrmin, int64_t k) {
  // k = 13 from 1901 gives February 1902.
  const int32_t year = yrmin + static_cast<int32_t>(k / 12);
  const int32_t month = static_cast<int32_t>(k % 12) + 1;
  const double start = static_cast<double>(daysSince1901(year, month));
  const double end = static_cast<double>(month == 12 ? daysSince1901(year + 1, 1) : daysSince1901(year, month + 1));
  return {start, end, (start + end) / 2.0};
}
