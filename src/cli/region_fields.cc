#include "cli/region_fields.h"

#include "text/shown_text.h"
#include "writers/output_formats.h"

#include <cstdlib>
#include <iterator>
#include <string>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lower(c);
  return out;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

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

// A name or a number as given, in quotes, fit for the terminal: a control character in it (a line
// break in a quoted field of a regions file) escaped, so that a message stays one line, and a text of
// thousands of characters cut.
std::string quoted(std::string_view text) { return "'" + shownText(text) + "'"; }

}  // namespace

std::string_view trimField(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string checkRegionName(std::string_view name) {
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

std::string checkLatitude(std::string_view text, double value) {
  if (value >= -90.0 && value <= 90.0) return {};
  return quoted(text) + " is not within -90..90 (south negative)";
}

std::string checkLongitude(std::string_view text, double value) {
  if (value >= -180.0 && value <= 180.0) return {};
  std::string problem = quoted(text) + " is not within -180..180 (west negative)";
  if (value > 180.0 && value <= 360.0) problem += "; for a longitude given as 0..360, subtract 360";
  return problem;
}

std::string claimRegionName(RegionNames& names, const std::string& name, const std::string& where) {
  const auto [it, added] = names.emplace(lowerCase(name), FirstUse{name, where});
  if (added) return {};
  const FirstUse& first = it->second;
  if (first.name == name) return "name " + quoted(name) + " is given twice: first at " + first.where;
  return "name " + quoted(name) + " is given twice: first as " + quoted(first.name) + " at " + first.where +
         " (names must differ in more than letter case: some file systems take " + quoted(name + ".csv") + " and " +
         quoted(first.name + ".csv") + " for one file)";
}

std::string readBoxBounds(const std::string_view texts[4], const char* const labels[4], Region& region, int& badField) {
  float* const bounds[4] = {&region.box.latMax, &region.box.latMin, &region.box.lonMax, &region.box.lonMin};
  for (int i = 0; i < 4; ++i) {
    badField = i;
    // The range is checked on the number as written, so that 90.000001 is refused even though it
    // rounds to 90 in single precision.
    double written = 0;
    if (!readDecimal(texts[i], written) || !readDecimal(texts[i], *bounds[i])) {
      return std::string(labels[i]) + " " + notANumber(texts[i]);
    }
    const std::string problem = i < 2 ? checkLatitude(texts[i], written) : checkLongitude(texts[i], written);
    if (!problem.empty()) return std::string(labels[i]) + " " + problem;
  }
  if (region.box.latMax < region.box.latMin) {
    badField = 0;
    return std::string(labels[0]) + " " + quoted(texts[0]) + " is below " + labels[1] + " " + quoted(texts[1]) + "; " +
           labels[0] + " is the top latitude";
  }
  return {};
}

std::string readPointCoordinates(const std::string_view texts[2], const char* const labels[2], Region& region,
                                 int& badField) {
  double* const coordinates[2] = {&region.pointLat, &region.pointLon};
  for (int i = 0; i < 2; ++i) {
    badField = i;
    if (!readDecimal(texts[i], *coordinates[i])) return std::string(labels[i]) + " " + notANumber(texts[i]);
  }
  badField = 0;
  if (std::string problem = checkLatitude(texts[0], region.pointLat); !problem.empty()) {
    // A latitude beyond 90 with a second number that would be one is most likely a swapped pair.
    if (region.pointLat >= -180.0 && region.pointLat <= 180.0 && region.pointLon >= -90.0 && region.pointLon <= 90.0) {
      problem += "; the latitude comes first";
    }
    return std::string(labels[0]) + " " + problem;
  }
  badField = 1;
  if (const std::string problem = checkLongitude(texts[1], region.pointLon); !problem.empty()) {
    return std::string(labels[1]) + " " + problem;
  }
  return {};
}
