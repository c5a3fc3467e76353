/*
 * Checks region names and reads the coordinates of boxes and points from text, quoting that text
 * as given in each message. A number must first pass a strict syntax check before strtod reads it,
 * so forms strtod would take, such as exponents, hex, "inf" or "nan", are refused. readBoxBounds
 * and readPointCoordinates report through badField which field a problem concerns, so callers can
 * point at it.
 */
#include "cli/region_fields.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "text/ascii.h"
#include "text/utf8.h"

namespace {

// The whole text is one decimal number as described for readDecimal.
bool isDecimal(std::string_view text) {
  // Digits before and after the point are counted together, so "." and "-" alone fail while ".5"
  // and "7." pass.
  size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  size_t digits = 0;
  while (at < text.size() && isDigit(text[at])) ++at, ++digits;
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && isDigit(text[at])) ++at, ++digits;
  }
  return digits > 0 && at == text.size();
}

// The first characters of a long name, for a message.
std::string_view firstCharacters(std::string_view name, size_t count) {
  size_t at = 0;
  // A position whose length comes back as 0 still advances by one byte, so the loop always ends,
  // and a cut after valid sequences never splits a character.
  for (size_t n = 0; n < count && at < name.size(); ++n) at += std::max<size_t>(1, utf8Length(name, at));
  return name.substr(0, std::min(at, name.size()));
}

// What is wrong with a region's name, or nothing.
std::string nameProblem(std::string_view name) {
  // A name made only of blanks counts as having no name.
  if (trimmed(name).empty()) return "the region has no name";
  size_t characters = 0;
  for (size_t at = 0; at < name.size(); ++characters) {
    const size_t length = utf8Length(name, at);
    // A length of 0 is taken to mean invalid UTF-8 at this position.
    if (length == 0) return "name " + quoted(name) + " is not UTF-8 text";
    const unsigned char c = static_cast<unsigned char>(name[at]);
    // C0 and C1 controls and DEL: a line break or an escape in a name would reach terminals and files.
    const bool control = c < 0x20 || c == 0x7f || (c == 0xc2 && static_cast<unsigned char>(name[at + 1]) < 0xa0);
    if (control) return "name " + quoted(name) + " holds a control character";
    at += length;
  }
  // The limit counts characters, not bytes: a 100-letter Greek name of 200 bytes passes.
  if (characters > kMaxRegionName) {
    return "name " + quoted(firstCharacters(name, 20)) + "... has " + std::to_string(characters) +
           " characters; at most " + std::to_string(kMaxRegionName) + " are allowed";
  }
  return {};
}

}  // namespace

bool checkRegionName(std::string_view name, std::string& problem) {
  problem = nameProblem(name);
  return problem.empty();
}

bool readDecimal(std::string_view text, double& value) {
  if (!isDecimal(text)) return false;
  const std::string copy(text);  // strtod wants the end of the text marked
  char* end = nullptr;
  value = std::strtod(copy.c_str(), &end);
  return end == copy.c_str() + copy.size();
}

std::string notANumber(std::string_view text) {
  if (text.empty()) return "is missing";
  return quoted(text) + " is not a number (digits with or without a decimal point, e.g. 45 or -6.25)";
}

bool checkLatitude(std::string_view text, double value, std::string& problem) {
  if (value >= -90.0 && value <= 90.0) return true;
  problem = quoted(text) + " is not within -90..90 (south negative)";
  return false;
}

bool checkLongitude(std::string_view text, double value, std::string& problem) {
  if (value >= -180.0 && value <= 180.0) return true;
  problem = quoted(text) + " is not within -180..180 (west negative)";
  // A longitude such as 350 gets the hint, since 350 - 360 = -10 lies in range.
  if (value > 180.0 && value <= 360.0) problem += "; for a longitude given as 0..360, subtract 360";
  return false;
}

bool claimRegionName(RegionNames& names, const std::string& name, const std::string& where, std::string& problem) {
  // emplace leaves an existing entry as it was, so the first place a name was given is the one
  // named for every later repeat.
  const auto [it, added] = names.emplace(name, FirstUse{name, where});
  if (added) return true;
  problem = "name " + quoted(name) + " is given twice: first at " + it->second.where;
  return false;
}

bool readBoxBounds(const std::string_view texts[4], const char* const labels[4], Region& region, int& badField,
                   std::string& problem) {
  // The order NORTH, SOUTH, EAST, WEST must match `texts` and `labels`; the first two are
  // latitudes.
  double* const bounds[4] = {&region.box.latMax, &region.box.latMin, &region.box.lonMax, &region.box.lonMin};
  for (int i = 0; i < 4; ++i) {
    // Set before each field, so on any early return it names the field being read.
    badField = i;
    if (!readDecimal(texts[i], *bounds[i])) {
      problem = std::string(labels[i]) + " " + notANumber(texts[i]);
      return false;
    }
    if (!(i < 2 ? checkLatitude(texts[i], *bounds[i], problem) : checkLongitude(texts[i], *bounds[i], problem))) {
      problem = std::string(labels[i]) + " " + problem;
      return false;
    }
  }
  // Only the latitudes are compared: north equal to south passes, and any east and west within
  // range pass.
  if (region.box.latMax < region.box.latMin) {
    badField = 0;
    problem = std::string(labels[0]) + " " + quoted(texts[0]) + " is below " + labels[1] + " " + quoted(texts[1]) +
              "; " + labels[0] + " is the top latitude";
    return false;
  }
  return true;
}

bool readPointCoordinates(const std::string_view texts[2], const char* const labels[2], Region& region, int& badField,
                          std::string& problem) {
  double* const coordinates[2] = {&region.pointLat, &region.pointLon};
  for (int i = 0; i < 2; ++i) {
    badField = i;
    if (!readDecimal(texts[i], *coordinates[i])) {
      problem = std::string(labels[i]) + " " + notANumber(texts[i]);
      return false;
    }
  }
  // Both numbers are parsed before either is range-checked, so the swap hint can look at both
  // values.
  badField = 0;
  if (!checkLatitude(texts[0], region.pointLat, problem)) {
    // A latitude beyond 90 with a second number that would be one is most likely a swapped pair.
    if (region.pointLat >= -180.0 && region.pointLat <= 180.0 && region.pointLon >= -90.0 && region.pointLon <= 90.0) {
      problem += "; the latitude comes first";
    }
    problem = std::string(labels[0]) + " " + problem;
    return false;
  }
  badField = 1;
  if (!checkLongitude(texts[1], region.pointLon, problem)) {
    problem = std::string(labels[1]) + " " + problem;
    return false;
  }
  return true;
}
