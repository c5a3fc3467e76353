// The time axis of a netCDF file, decoded the CF way and checked to be monthly: one value in each month,
// the months one after the other without gaps. Pure: works on the values and attributes a caller has
// read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The months of a file: month k of the axis (0-based) is month firstMonth + k of firstYear, counted on.
struct NcTime {
  int32_t firstYear = 0;
  int32_t firstMonth = 0;  // 1..12
  int64_t monthCount = 0;
  std::string calendar;  // as the file names it, lower case; "standard" when it names none
  std::string
      description;  // for the manifest: "1901-01 to 2024-12, 1488 months (days since 1900-1-1, calendar standard)"
};

enum class NcCalendar { Standard, ProlepticGregorian, Julian, NoLeap, AllLeap, Day360 };

// The calendar of a CF `calendar` attribute (any case; empty: standard). False for "none" and names
// CF does not know.
bool parseCalendar(const std::string& name, NcCalendar& out);

// "UNIT since REFERENCE": the unit (seconds, minutes, hours, days and their singulars and usual
// abbreviations; months), and the reference date "Y-M-D" with an optional time "h:m[:s[.f]]" after a
// blank or 'T' and an optional zone ("Z", "UTC", "+01:00", "-6"). A zone is accepted and not applied:
// a month is taken in the clock the file counts in, so a value at midnight of the first stays in its
// month.
struct NcTimeUnits {
  bool months = false;     // calendar months: value v is month floor(v) after the reference month
  double unitSeconds = 0;  // otherwise the length of one unit
  int32_t year = 0, month = 1, day = 1;
  double secondsOfDay = 0;
};
bool parseTimeUnits(const std::string& units, NcTimeUnits& out, std::string& why);

// The times of `months` months from January of `firstYear` in the axis's own `units` and `calendar`:
// each month's start and end (`bounds`, two a month) and its middle, halfway between them. False when
// decodeMonthlyAxis would refuse the units or the calendar.
bool monthTimes(const std::string& units, const std::string& calendar, int32_t firstYear, int64_t months,
                std::vector<double>& middles, std::vector<double>& bounds);

// Decodes values[0..n) of a time axis with its `units` and `calendar` attributes (calendar empty when
// the file gives none). Every value must fall within a month (any day of it) and value k within the
// month after that of value k - 1. On failure `error` is one line naming `fileName` and the step at
// fault: "the time axis of spei.nc is not monthly: step 12 goes from 1901-12-16 to 1902-02-15 (no value
// for 1902-01)", step k going from value k - 1 to value k.
bool decodeMonthlyAxis(const double* values, size_t n, const std::string& units, const std::string& calendar,
                       const std::string& fileName, NcTime& out, std::string& error);

// Whether every month of `time` lies within the years 1 to 9999, the years the outputs write in four
// digits. False with `error` naming `fileName` and the months.
bool monthsInWrittenYears(const NcTime& time, const std::string& fileName, std::string& error);
