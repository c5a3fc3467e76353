#include "cli/region_fields.h"

#include "text/ascii.h"
#include "writers/output_formats.h"

#include <cstdlib>
#include <iterator>
#include <string>

namespace {

// The run's own files: overview.svg, manifest.json, and table.csv with its companions.
constexpr std::string_view kReservedNames[] = {"overview", "manifest", "table"};

// The whole text is one decimal number as described for readDecimal.
bool isDecimal(std::string_view text) {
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

// What is wrong with a region's name, or nothing.
std::string nameProblem(std::string_view name) {
  if (name.empty()) return "the region has no name";
  for (char c : name) {
    if (!isLetter(c) && !isDigit(c) && c != '_' && c != '-' && c != '.') {
      return "name " + quoted(name) + " may hold only letters, digits, '_', '-' and '.'";
    }
  }
  if (name.size() > kMaxRegionName) {
    return "name " + quoted(name.substr(0, 20)) + "... has " + std::to_string(name.size()) + " characters; at most " +
           std::to_string(kMaxRegionName) + " are allowed";
  }
  if (name[0] == '.' || name[0] == '-') return "name " + quoted(name) + " must not start with '.' or '-'";
  // A file suffix that is another one's with more in front (".mean.csv" and ".csv") makes that more a
  // forbidden ending: region "a.mean"'s NAME.csv would be region "a"'s NAME.mean.csv.
  for (const OutputFormat& longer : kOutputFormats) {
    for (const OutputFormat& shorter : kOutputFormats) {
      const std::string_view suffix = longer.suffix;
      if (suffix.size() <= shorter.suffix.size() ||
          !sameIgnoringCase(suffix.substr(suffix.size() - shorter.suffix.size()), shorter.suffix)) {
        continue;
      }
      const std::string_view ending = suffix.substr(0, suffix.size() - shorter.suffix.size());
      if (name.size() >= ending.size() && sameIgnoringCase(name.substr(name.size() - ending.size()), ending)) {
        return "name " + quoted(name) + " must not end in " + quoted(ending) + " (NAME" + std::string(suffix) +
               " is the " + std::string(longer.name) + " file of region NAME)";
      }
    }
  }
  for (const std::string_view reserved : kReservedNames) {
    if (sameIgnoringCase(name, reserved)) {
      return "name " + quoted(name) + " is reserved for the run's own files (" + reservedRegionNames() + ")";
    }
  }
  return {};
}

}  // namespace

bool checkRegionName(std::string_view name, std::string& problem) {
  problem = nameProblem(name);
  return problem.empty();
}

std::string reservedRegionNames() {
  std::string names;
  for (size_t i = 0; i < std::size(kReservedNames); ++i) {
    if (i > 0) names += i + 1 == std::size(kReservedNames) ? " and " : ", ";
    names += kReservedNames[i];
  }
  return names;
}

bool readDecimal(std::string_view text, double& value) {
  if (!isDecimal(text)) return false;
  const std::string copy(text);  // strtod wants the end of the text marked
  char* end = nullptr;
  value = std::strtod(copy.c_str(), &end);
  return end == copy.c_str() + copy.size();
}

bool readDecimal(std::string_view text, float& value) {
  if (!isDecimal(text)) return false;
  const std::string copy(text);
  char* end = nullptr;
  value = std::strtof(copy.c_str(), &end);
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
  if (value > 180.0 && value <= 360.0) problem += "; for a longitude given as 0..360, subtract 360";
  return false;
}

bool claimRegionName(RegionNames& names, const std::string& name, const std::string& where, std::string& problem) {
  const auto [it, added] = names.emplace(lowerCase(name), FirstUse{name, where});
  if (added) return true;
  const FirstUse& first = it->second;
  if (first.name == name) {
    problem = "name " + quoted(name) + " is given twice: first at " + first.where;
  } else {
    problem = "name " + quoted(name) + " is given twice: first as " + quoted(first.name) + " at " + first.where +
              " (names must differ in more than letter case: some file systems take " + quoted(name + ".csv") +
              " and " + quoted(first.name + ".csv") + " for one file)";
  }
  return false;
}

bool readBoxBounds(const std::string_view texts[4], const char* const labels[4], Region& region, int& badField,
                   std::string& problem) {
  float* const bounds[4] = {&region.box.latMax, &region.box.latMin, &region.box.lonMax, &region.box.lonMin};
  for (int i = 0; i < 4; ++i) {
    badField = i;
    // The range is checked on the number as written, so that 90.000001 is refused even though it
    // rounds to 90 in single precision.
    double written = 0;
    if (!readDecimal(texts[i], written) || !readDecimal(texts[i], *bounds[i])) {
      problem = std::string(labels[i]) + " " + notANumber(texts[i]);
      return false;
    }
    if (!(i < 2 ? checkLatitude(texts[i], written, problem) : checkLongitude(texts[i], written, problem))) {
      problem = std::string(labels[i]) + " " + problem;
      return false;
    }
  }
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
