// Arbitrary CF time units, calendars and time values through the time axis of a netCDF file. The
// input is three lines: the units attribute, the calendar attribute, and the axis's values, either
// "START STEP COUNT" (an evenly spaced axis of COUNT values) or the values themselves.
//
// Units that are read give a date that exists and one kind of unit; units that are not read say why.
// An axis that is monthly has each of its beginnings monthly too, from the same first month; an axis
// counted in months reads the same in every calendar; a refusal names the file.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "netcdf/time_axis.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

std::string_view takeLine(std::string_view& text) {
  const size_t end = text.find('\n');
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return line;
}

// Enough values for every shape of axis, few enough to keep each input fast.
constexpr size_t kMaxValues = 600;

std::vector<double> axisValues(std::string_view line) {
  std::vector<double> numbers;
  const std::string text(line);
  const char* at = text.c_str();
  while (numbers.size() < kMaxValues) {
    char* end = nullptr;
    const double value = std::strtod(at, &end);
    if (end == at) break;
    numbers.push_back(value);
    at = end;
  }
  if (numbers.size() != 3 || !(numbers[2] >= 1 && numbers[2] <= static_cast<double>(kMaxValues))) return numbers;
  std::vector<double> even(static_cast<size_t>(numbers[2]));
  for (size_t k = 0; k < even.size(); ++k) even[k] = numbers[0] + static_cast<double>(k) * numbers[1];
  return even;
}

bool decode(const std::vector<double>& values, size_t n, const std::string& units, const std::string& calendar,
            NcTime& time, std::string& error) {
  time = NcTime{};
  error.clear();
  const bool ok = decodeMonthlyAxis(values.data(), n, units, calendar, "f.nc", time, error);
  if (ok) {
    if (time.monthCount != static_cast<int64_t>(n) || time.firstMonth < 1 || time.firstMonth > 12 ||
        time.description.empty()) {
      fail("a monthly axis described wrongly", time.description);
    }
  } else if (error.rfind("the time axis of f.nc", 0) != 0) {
    fail("a refusal that does not name the file", error);
  }
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string units(takeLine(text));
  const std::string calendar(takeLine(text));
  const std::vector<double> values = axisValues(takeLine(text));

  NcTimeUnits parsed;
  std::string why;
  const bool unitsRead = parseTimeUnits(units, parsed, why);
  if (unitsRead) {
    if (parsed.months == (parsed.unitSeconds > 0)) fail("units of no kind or of two", units);
    if (parsed.month < 1 || parsed.month > 12 || parsed.day < 1 || parsed.day > 31) fail("no date", units);
    if (!(parsed.secondsOfDay >= 0 && parsed.secondsOfDay < 25 * 3600 + 61)) fail("no time of day", units);
  } else if (why.empty()) {
    fail("units refused without a reason", units);
  }

  NcTime time;
  std::string error;
  if (!decode(values, values.size(), units, calendar, time, error)) return 0;
  if (!unitsRead) fail("an axis read with units that are not", units);

  if (values.size() > 1) {
    NcTime shorter;
    if (!decode(values, values.size() - 1, units, calendar, shorter, error)) {
      fail("the beginning of a monthly axis is not monthly", error);
    }
    if (shorter.firstYear != time.firstYear || shorter.firstMonth != time.firstMonth) {
      fail("the beginning of an axis starts elsewhere", shorter.description + " | " + time.description);
    }
  }

  if (parsed.months) {
    for (const char* other : {"standard", "proleptic_gregorian", "julian", "noleap", "all_leap", "360_day"}) {
      NcTime again;
      if (!decode(values, values.size(), units, other, again, error) || again.firstYear != time.firstYear ||
          again.firstMonth != time.firstMonth) {
        fail("an axis counted in months depends on the calendar", std::string(other) + ": " + error);
      }
    }
  }
  return 0;
}
