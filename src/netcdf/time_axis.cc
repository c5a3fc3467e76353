/*
 * Turns a time axis given as "UNIT since DATE" plus a calendar name into whole months, and builds
 * such an axis from months. Each value becomes seconds past the reference date; the date is
 * converted to a day number of its calendar (dayNumber), the days are added, and the sum is
 * converted back to a date (dateOf). Julian day numbers serve the Julian, proleptic Gregorian and
 * standard calendars, and plain year * length counts serve the 360-, 365- and 366-day ones.
 * decodeMonthlyAxis demands that consecutive values fall in consecutive months and fills NcTime.
 * monthTimes computes month bounds and middles in given units. monthsInWrittenYears checks the
 * years separately.
 */
#include "netcdf/time_axis.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "text/ascii.h"
#include "text/shown_text.h"

namespace {

// C++ division truncates toward zero; this rounds toward negative infinity, so negative month and
// day counts land in the right year: floorDiv(-1, 12) is -1 (December of year -1), where -1 / 12
// is 0.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

bool isGregorianLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Entry m - 1 is the number of days before the first of month m, and entry 12 is the year's
// length, so entry m minus entry m - 1 is month m's length.
constexpr int kDaysBefore[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int kDaysBeforeLeap[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};

// Julian day numbers (the day count astronomers use) of the two calendars the standard one joins: the
// Julian calendar up to 1582-10-04, the Gregorian one from 1582-10-15, the day after.
constexpr int64_t kFirstGregorianDay = 2299161;

// Months are counted from March (a is 1 for January and February, which move to the previous
// year), so the leap day ends the counted year. Worked: 2000-01-01 gives a 1, yy 6799, mm 10, and
// 1 + 306 + 2481635 + 1699 - 67 + 16 - 32045 = 2451545; 1582-10-15 gives kFirstGregorianDay.
int64_t gregorianDay(int64_t y, int m, int d) {
  const int64_t a = (14 - m) / 12;
  const int64_t yy = y + 4800 - a;
  const int64_t mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * yy + floorDiv(yy, 4) - floorDiv(yy, 100) + floorDiv(yy, 400) - 32045;
}

// Same March-based count with only the four-year leap rule, hence no century terms and a different
// constant.
int64_t julianDay(int64_t y, int m, int d) {
  const int64_t a = (14 - m) / 12;
  const int64_t yy = y + 4800 - a;
  const int64_t mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * yy + floorDiv(yy, 4) - 32083;
}

struct Date {
  int64_t year;
  int month;
  int day;
};

// Inverse of gregorianDay: b counts 400-year... centuries, d years within them, e the day of the
// March-based year and m its month; m / 10 is 1 for January and February, which move into the
// following calendar year.
Date fromGregorianDay(int64_t j) {
  const int64_t a = j + 32044;
  const int64_t b = floorDiv(4 * a + 3, 146097);
  const int64_t c = a - floorDiv(146097 * b, 4);
  const int64_t d = floorDiv(4 * c + 3, 1461);
  const int64_t e = c - floorDiv(1461 * d, 4);
  const int64_t m = (5 * e + 2) / 153;
  return {100 * b + d - 4800 + m / 10, static_cast<int>(m + 3 - 12 * (m / 10)),
          static_cast<int>(e - (153 * m + 2) / 5 + 1)};
}

Date fromJulianDay(int64_t j) {
  const int64_t c = j + 32082;
  const int64_t d = floorDiv(4 * c + 3, 1461);
  const int64_t e = c - floorDiv(1461 * d, 4);
  const int64_t m = (5 * e + 2) / 153;
  return {d - 4800 + m / 10, static_cast<int>(m + 3 - 12 * (m / 10)), static_cast<int>(e - (153 * m + 2) / 5 + 1)};
}

// Used only to check the reference date's day. The standard calendar takes the Julian leap rule
// before 1582 and the Gregorian rule from then on; 1582 is no leap year under either rule.
int daysInMonth(NcCalendar calendar, int64_t y, int m) {
  switch (calendar) {
    case NcCalendar::Day360:
      return 30;
    case NcCalendar::NoLeap:
      return kDaysBefore[m] - kDaysBefore[m - 1];
    case NcCalendar::AllLeap:
      return kDaysBeforeLeap[m] - kDaysBeforeLeap[m - 1];
    case NcCalendar::Julian:
      return m == 2 ? (y % 4 == 0 ? 29 : 28) : kDaysBefore[m] - kDaysBefore[m - 1];
    case NcCalendar::Standard:
      if (y < 1582) return m == 2 ? (y % 4 == 0 ? 29 : 28) : kDaysBefore[m] - kDaysBefore[m - 1];
      [[fallthrough]];
    case NcCalendar::ProlepticGregorian:
      return m == 2 ? (isGregorianLeap(y) ? 29 : 28) : kDaysBefore[m] - kDaysBefore[m - 1];
  }
  return 0;
}

// A day count of each calendar: consecutive days have consecutive numbers.
int64_t dayNumber(NcCalendar calendar, const Date& date) {
  const int64_t y = date.year;
  switch (calendar) {
    case NcCalendar::Day360:
      // Example: 2000-03-01 in the 360-day calendar is 2000 * 360 + 60 + 0 = 720060.
      return y * 360 + (date.month - 1) * 30 + date.day - 1;
    case NcCalendar::NoLeap:
      return y * 365 + kDaysBefore[date.month - 1] + date.day - 1;
    case NcCalendar::AllLeap:
      return y * 366 + kDaysBeforeLeap[date.month - 1] + date.day - 1;
    case NcCalendar::Julian:
      return julianDay(y, date.month, date.day);
    case NcCalendar::ProlepticGregorian:
      return gregorianDay(y, date.month, date.day);
    case NcCalendar::Standard: {
      // The switch falls on 1582-10-15, the same day as kFirstGregorianDay in dateOf, so a date
      // converted to a number and back returns unchanged on both sides.
      const bool gregorian = y > 1582 || (y == 1582 && (date.month > 10 || (date.month == 10 && date.day >= 15)));
      return gregorian ? gregorianDay(y, date.month, date.day) : julianDay(y, date.month, date.day);
    }
  }
  return 0;
}

Date dateOf(NcCalendar calendar, int64_t n) {
  // Scans for the first month whose start exceeds the day of the year. Example (noleap): day of
  // year 59 passes 31 and 59 and stops at 90, giving month 3, day 59 - 59 + 1 = 1, which is 1
  // March.
  const auto fromTable = [](int64_t number, int yearLength, const int* before) {
    const int64_t year = floorDiv(number, yearLength);
    const int dayOfYear = static_cast<int>(number - year * yearLength);
    int month = 1;
    while (dayOfYear >= before[month]) ++month;
    return Date{year, month, dayOfYear - before[month - 1] + 1};
  };
  switch (calendar) {
    case NcCalendar::Day360: {
      const int64_t year = floorDiv(n, 360);
      const int dayOfYear = static_cast<int>(n - year * 360);
      return {year, dayOfYear / 30 + 1, dayOfYear % 30 + 1};
    }
    case NcCalendar::NoLeap:
      return fromTable(n, 365, kDaysBefore);
    case NcCalendar::AllLeap:
      return fromTable(n, 366, kDaysBeforeLeap);
    case NcCalendar::Julian:
      return fromJulianDay(n);
    case NcCalendar::ProlepticGregorian:
      return fromGregorianDay(n);
    case NcCalendar::Standard:
      return n >= kFirstGregorianDay ? fromGregorianDay(n) : fromJulianDay(n);
  }
  return {};
}

// A parsed number at the front of `text`, which is advanced past it.
template <typename T>
bool takeNumber(std::string_view& text, T& value) {
  // from_chars refuses a leading '+', so it is skipped first; on failure text stays as it was, and
  // a leading '-' is left for from_chars.
  const char* begin = text.data();
  if (!text.empty() && text.front() == '+') ++begin;
  const auto result = std::from_chars(begin, text.data() + text.size(), value);
  if (result.ec != std::errc()) return false;
  text.remove_prefix(static_cast<size_t>(result.ptr - text.data()));
  return true;
}

bool takeChar(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

// A zone after the time: "Z", "UTC", "GMT" or an offset "+1", "-06:00", "+0530". Only checked.
bool isZone(std::string_view text) {
  // An empty zone means none was written. Hours up to 1400 admit the four-digit form, so "+0530"
  // reads as hours 530; the offset is never applied to the time.
  const std::string zone = lowerCase(trimmed(text, kWhiteSpace));
  if (zone.empty() || zone == "z" || zone == "utc" || zone == "gmt") return true;
  std::string_view rest = zone;
  if (!(takeChar(rest, '+') || takeChar(rest, '-'))) return false;
  int hours = 0, minutes = 0;
  if (!takeNumber(rest, hours)) return false;
  if (takeChar(rest, ':') && !takeNumber(rest, minutes)) return false;
  return rest.empty() && hours <= 1400 && minutes < 60;
}

bool parseReference(std::string_view text, NcTimeUnits& out) {
  text = trimmed(text, kWhiteSpace);
  int64_t year = 0;
  int month = 1, day = 1;
  // A leading '-' is taken apart from the number so that the '-' separators after the year cannot
  // be mistaken for signs. Month and day are optional: "1900" means 1900-01-01.
  const bool negative = takeChar(text, '-');
  if (!takeNumber(text, year)) return false;
  if (negative) year = -year;
  if (takeChar(text, '-')) {
    if (!takeNumber(text, month)) return false;
    if (takeChar(text, '-') && !takeNumber(text, day)) return false;
  }
  double seconds = 0;
  // A time follows only when a space or 'T' is followed by a digit, so "2000-01-01 UTC" goes
  // straight to the zone check. Example: "1850-01-01T12:30:00Z" gives secondsOfDay 45000.
  if (!text.empty() && (text.front() == ' ' || text.front() == 'T') && text.size() > 1 &&
      std::isdigit(static_cast<unsigned char>(text[1]))) {
    text.remove_prefix(1);
    int hour = 0, minute = 0;
    double second = 0;
    if (!takeNumber(text, hour) || !takeChar(text, ':') || !takeNumber(text, minute)) return false;
    if (takeChar(text, ':') && !takeNumber(text, second)) return false;
    // Hour 24 and seconds below 61 pass, for an end-of-day midnight and a leap second.
    if (hour > 24 || minute < 0 || minute > 59 || !(second >= 0 && second < 61)) return false;
    seconds = hour * 3600.0 + minute * 60.0 + second;
  }
  if (!isZone(text)) return false;
  // The day is checked here only against 31; decodeMonthlyAxis checks it against the calendar's
  // month.
  if (year < -100000 || year > 100000 || month < 1 || month > 12 || day < 1 || day > 31) return false;
  out.year = static_cast<int32_t>(year);
  out.month = month;
  out.day = day;
  out.secondsOfDay = seconds;
  return true;
}

std::string twoDigits(int64_t value) {
  char text[24];
  // Pads to two digits; longer values are kept whole, and negatives keep their sign.
  std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(value));
  return text;
}

// Example: monthIndex 1900 * 12 gives "1900-01", and -1 gives "-1-12".
std::string yearMonth(int64_t monthIndex) {
  const int64_t year = floorDiv(monthIndex, 12);
  return std::to_string(year) + "-" + twoDigits(monthIndex - year * 12 + 1);
}

// Where one value of the axis falls.
struct Moment {
  int64_t monthIndex;  // year * 12 + month - 1
  std::string text;    // "1901-12-16", "1901-01-16 12:00", "1901-12" for calendar months
};

bool momentOf(double value, const NcTimeUnits& units, NcCalendar calendar, Moment& out) {
  if (!std::isfinite(value)) return false;
  if (units.months) {
    // A value a hair below a whole month (a float axis) is taken as that month's start.
    const double whole = std::floor(value + 1e-6);
    if (std::fabs(whole) > 1e9) return false;
    out.monthIndex = int64_t{units.year} * 12 + units.month - 1 + static_cast<int64_t>(whole);
    out.text = yearMonth(out.monthIndex);
    return true;
  }
  // Whole seconds: enough for months, and a value a hair off midnight stays on its day.
  const double seconds = value * units.unitSeconds + units.secondsOfDay;
  // The bound keeps llround and the day arithmetic within int64, and the year bound keeps year *
  // 12 and the int32 conversions later within range.
  if (std::fabs(seconds) > 1e15) return false;
  const int64_t s = std::llround(seconds);
  const int64_t days = floorDiv(s, 86400);
  const int64_t secondOfDay = s - days * 86400;
  const Date date = dateOf(calendar, dayNumber(calendar, {units.year, units.month, units.day}) + days);
  if (date.year < -1000000 || date.year > 1000000) return false;
  out.monthIndex = date.year * 12 + date.month - 1;
  out.text = std::to_string(date.year) + "-" + twoDigits(date.month) + "-" + twoDigits(date.day);
  if (secondOfDay != 0) {
    out.text.append(" ").append(twoDigits(secondOfDay / 3600)).append(":").append(twoDigits(secondOfDay / 60 % 60));
    if (secondOfDay % 60 != 0) out.text.append(":").append(twoDigits(secondOfDay % 60));
  }
  return true;
}

}  // namespace

bool parseCalendar(const std::string& name, NcCalendar& out) {
  const std::string c = lowerCase(trimmed(name, kWhiteSpace));
  // An empty or missing calendar attribute means the standard calendar.
  if (c.empty() || c == "standard" || c == "gregorian") {
    out = NcCalendar::Standard;
  } else if (c == "proleptic_gregorian") {
    out = NcCalendar::ProlepticGregorian;
  } else if (c == "julian") {
    out = NcCalendar::Julian;
  } else if (c == "noleap" || c == "365_day") {
    out = NcCalendar::NoLeap;
  } else if (c == "all_leap" || c == "366_day") {
    out = NcCalendar::AllLeap;
  } else if (c == "360_day") {
    out = NcCalendar::Day360;
  } else {
    return false;
  }
  return true;
}

bool parseTimeUnits(const std::string& units, NcTimeUnits& out, std::string& why) {
  const std::string_view original = trimmed(units, kWhiteSpace);
  const std::string text = lowerCase(original);
  const size_t since = text.find(" since ");
  if (since == std::string::npos) {
    why = "they are not of the form \"UNIT since DATE\"";
    return false;
  }
  const std::string unit(trimmed(std::string_view(text).substr(0, since), kWhiteSpace));
  NcTimeUnits parsed;
  static constexpr struct {
    const char* names[5];
    double seconds;
  } kUnits[] = {
      {{"seconds", "second", "secs", "sec", "s"}, 1.0},
      {{"minutes", "minute", "mins", "min", nullptr}, 60.0},
      {{"hours", "hour", "hrs", "hr", "h"}, 3600.0},
      {{"days", "day", "d", nullptr, nullptr}, 86400.0},
  };
  // Names are compared against the lower-cased unit, so "Days" and "DAYS" match; month units leave
  // unitSeconds at 0 and set the months flag instead.
  for (const auto& known : kUnits)
    for (const char* name : known.names)
      if (name != nullptr && unit == name) parsed.unitSeconds = known.seconds;
  if (unit == "months" || unit == "month") parsed.months = true;
  if (parsed.unitSeconds == 0 && !parsed.months) {
    why = "the unit \"" + shownText(unit) + "\" is not one of seconds, minutes, hours, days, months";
    return false;
  }
  // The date is parsed from the text before lower-casing, at the offset just past " since " (seven
  // characters), because parseReference looks for an upper-case 'T' before the time.
  if (!parseReference(original.substr(since + 7), parsed)) {
    why = "the reference date is not a date";
    return false;
  }
  out = parsed;
  return true;
}

bool monthTimes(const std::string& units, const std::string& calendar, int32_t firstYear, int64_t months,
                std::vector<double>& middles, std::vector<double>& bounds) {
  NcCalendar kind;
  NcTimeUnits parsed;
  std::string why;
  if (!parseCalendar(calendar, kind) || !parseTimeUnits(units, parsed, why)) return false;
  const int64_t reference = int64_t{parsed.year} * 12 + parsed.month - 1;
  const int64_t referenceDay = dayNumber(kind, {parsed.year, parsed.month, parsed.day});
  // The start of month `index` (year * 12 + month - 1) in the axis's units.
  const auto start = [&](int64_t index) {
    if (parsed.months) return static_cast<double>(index - reference);
    const int64_t year = floorDiv(index, 12);
    const int month = static_cast<int>(index - year * 12) + 1;
    const double seconds =
        static_cast<double>(dayNumber(kind, {year, month, 1}) - referenceDay) * 86400.0 - parsed.secondsOfDay;
    return seconds / parsed.unitSeconds;
  };
  middles.resize(static_cast<size_t>(months));
  bounds.resize(static_cast<size_t>(months) * 2);
  const int64_t first = int64_t{firstYear} * 12;
  for (int64_t k = 0; k < months; ++k) {
    bounds[2 * k] = start(first + k);
    bounds[2 * k + 1] = start(first + k + 1);
    middles[k] = (bounds[2 * k] + bounds[2 * k + 1]) / 2;
  }
  return true;
}

bool decodeMonthlyAxis(const double* values, size_t n, const std::string& units, const std::string& calendar,
                       const std::string& fileName, NcTime& out, std::string& error) {
  const std::string axis = "the time axis of " + shownPath(fileName);
  NcCalendar kind;
  if (!parseCalendar(calendar, kind)) {
    error = axis + " has the calendar \"" + shownText(calendar) +
            "\"; known are standard, gregorian, proleptic_gregorian, julian, noleap, 365_day, all_leap, 366_day, "
            "360_day";
    return false;
  }
  NcTimeUnits parsed;
  std::string why;
  if (!parseTimeUnits(units, parsed, why)) {
    error = axis + " has the units \"" + shownText(units) + "\": " + why;
    return false;
  }
  // The day matters only for units other than months. Example: "days since 2001-02-29" is refused
  // under the standard calendar and accepted under all_leap and 360_day.
  if (!parsed.months && parsed.day > daysInMonth(kind, parsed.year, parsed.month)) {
    error = axis + " has the units \"" + shownText(units) + "\": the reference date is not a date of its calendar";
    return false;
  }
  if (n == 0) {
    error = axis + " has no values";
    return false;
  }
  // Swapping makes this value the previous one without copying its text; current is overwritten on
  // the next pass.
  Moment previous, current;
  for (size_t k = 0; k < n; ++k) {
    if (!momentOf(values[k], parsed, kind, current)) {
      error = axis + ": value " + std::to_string(k + 1) + " is not a time";
      return false;
    }
    // Only the month counts, so a value may sit anywhere within its month, but each must fall in
    // the month after the last. Step k is the gap between values k and k + 1. Example: 1901-03
    // then 1901-05 gives "no value for 1901-04".
    if (k > 0 && current.monthIndex != previous.monthIndex + 1) {
      const int64_t step = current.monthIndex - previous.monthIndex;
      std::string reason;
      if (step == 0)
        reason = "two values in " + yearMonth(current.monthIndex);
      else if (step < 0)
        reason = "back in time";
      else if (step == 2)
        reason = "no value for " + yearMonth(previous.monthIndex + 1);
      else
        reason = "no values for " + yearMonth(previous.monthIndex + 1) + " to " + yearMonth(current.monthIndex - 1);
      error = axis + " is not monthly: step " + std::to_string(k) + " goes from " + previous.text + " to " +
              current.text + " (" + reason + ")";
      return false;
    }
    if (k == 0) {
      const int64_t year = floorDiv(current.monthIndex, 12);
      // The year is bounded before it is narrowed to int32; month units alone allow a billion
      // months.
      if (year < -200000 || year > 200000) {
        error = axis + ": value 1 is not a time";
        return false;
      }
      out.firstYear = static_cast<int32_t>(year);
      out.firstMonth = static_cast<int32_t>(current.monthIndex - year * 12 + 1);
    }
    std::swap(previous, current);
  }
  // The count is n, since each value has been checked to fall in the month after the one before.
  // Example description: "1901-01 to 2020-12, 1440 months (days since 1900-1-1, calendar
  // standard)".
  out.monthCount = static_cast<int64_t>(n);
  out.calendar = calendar.empty() ? "standard" : lowerCase(trimmed(calendar, kWhiteSpace));
  const int64_t first = int64_t{out.firstYear} * 12 + out.firstMonth - 1;
  out.description = yearMonth(first) + " to " + yearMonth(first + out.monthCount - 1) + ", " +
                    std::to_string(out.monthCount) + (out.monthCount == 1 ? " month (" : " months (") +
                    std::string(trimmed(units, kWhiteSpace)) + ", calendar " + out.calendar +
                    (calendar.empty() ? " by default)" : ")");
  return true;
}

bool monthsInWrittenYears(const NcTime& time, const std::string& fileName, std::string& error) {
  const int64_t first = int64_t{time.firstYear} * 12 + time.firstMonth - 1;
  const int64_t last = first + time.monthCount - 1;
  // floorDiv keeps a first month in a negative year from rounding up to year 0. Example: month
  // index -1 is year -1, and 0 is January of year 0; both are outside 1 to 9999.
  if (floorDiv(first, 12) >= 1 && floorDiv(last, 12) <= 9999) return true;
  error = "the time axis of " + shownPath(fileName) + " runs from " + yearMonth(first) + " to " + yearMonth(last) +
          ", outside the years 1 to 9999 that dates are written in; its units or values are wrong";
  return false;
}
