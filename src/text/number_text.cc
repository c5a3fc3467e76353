/*
 * Builds short number texts with std::to_chars into stack buffers and appends them to the caller's
 * string. appendNumber trims what appendFixed appended, and the degree labels build on
 * appendNumber with the absolute value.
 */
#include "text/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

void appendInt(std::string& out, int64_t value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

void appendFixed(std::string& out, double value, int decimals) {
  if (!std::isfinite(value)) value = 0;  // never drawn or listed; kept from reaching the text as "nan"
  char digits[400];
  const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
  const char* start = digits;
  // A negative value that rounds to zero is written as zero.
  if (digits[0] == '-' && std::all_of(digits + 1, result.ptr, [](char c) { return c == '0' || c == '.'; })) ++start;
  out.append(start, static_cast<size_t>(result.ptr - start));
}

void appendNumber(std::string& out, double value, int decimals) {
  appendFixed(out, value, decimals);
  if (decimals == 0) return;
  // decimals > 0 puts a point in the appended text, so trimming stops there: "2.50" gives "2.5",
  // "3.00" gives "3".
  size_t end = out.size();
  while (out[end - 1] == '0') --end;
  if (out[end - 1] == '.') --end;
  out.resize(end);
}

namespace {

template <typename Number>
void appendShortestOf(std::string& out, Number value) {
  // -0.0 compares equal to 0, so this replaces negative zero with positive zero.
  if (value == 0) value = 0;  // no "-0"
  char digits[400];
  const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
  out.append(digits, static_cast<size_t>(result.ptr - digits));
}

}  // namespace

void appendShortest(std::string& out, double value) { appendShortestOf(out, value); }
void appendShortest(std::string& out, float value) { appendShortestOf(out, value); }

namespace {

std::string degreeLabel(double value, const char* positive, const char* negative) {
  std::string text;
  appendNumber(text, std::fabs(value), 2);
  text.append("\xC2\xB0");  // the degree sign in UTF-8
  // A value that rounds to zero, such as 0.004, stays "0°" with no hemisphere letter.
  if (text != "0\xC2\xB0") text.append(value > 0 ? positive : negative);
  return text;
}

}  // namespace

std::string latitudeLabel(double lat) { return degreeLabel(lat, "N", "S"); }

std::string longitudeLabel(double lon) {
  // fmod keeps the sign: -540 gives -180, which becomes 180 and "180°"; 370 gives 10 and "10°E".
  lon = std::fmod(lon, 360.0);
  if (lon > 180.0) lon -= 360.0;
  if (lon <= -180.0) lon += 360.0;
  if (lon == 180.0) return "180\xC2\xB0";
  return degreeLabel(lon, "E", "W");
}
