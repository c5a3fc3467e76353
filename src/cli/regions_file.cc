#include "cli/regions_file.h"

#include <cstring>

#include "cli/text_file.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";
constexpr const char* kBoxHeader[] = {"name", "north", "south", "east", "west"};
constexpr const char* kPointHeader[] = {"name", "lat", "lon"};
constexpr const char* kHeaders = "name,north,south,east,west (boxes) or name,lat,lon (points)";

struct Field {
  std::string_view text;  // without the blanks around it
  size_t column;          // 1-based character column where it starts (its text, or its place when empty)
};

// The comma-separated fields of a line.
std::vector<Field> splitFields(std::string_view line) {
  std::vector<Field> fields;
  size_t start = 0;
  while (true) {
    const size_t comma = line.find(',', start);
    const std::string_view raw = line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    const std::string_view text = trimField(raw);
    const size_t offset = text.empty() ? 0 : static_cast<size_t>(text.data() - raw.data());
    fields.push_back({text, start + offset + 1});
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return fields;
}

bool isBlankLine(std::string_view line) { return trimField(line).empty(); }

bool matchesHeader(const std::vector<Field>& fields, const char* const* names, size_t count) {
  if (fields.size() != count) return false;
  for (size_t i = 0; i < count; ++i) {
    const std::string_view text = fields[i].text;
    if (text.size() != std::strlen(names[i])) return false;
    for (size_t k = 0; k < text.size(); ++k) {
      const char c = text[k] >= 'A' && text[k] <= 'Z' ? static_cast<char>(text[k] - 'A' + 'a') : text[k];
      if (c != names[i][k]) return false;
    }
  }
  return true;
}

std::string at(const std::string& path, size_t line, size_t column) {
  return path + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
}

}  // namespace

bool parseRegionsText(std::string_view text, const std::string& path, std::vector<Region>& regions,
                      RegionNames& names, std::string& problem) {
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  bool haveHeader = false;
  bool points = false;
  size_t regionCount = 0;
  size_t lineNumber = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (isBlankLine(line)) continue;
    const std::vector<Field> fields = splitFields(line);

    if (!haveHeader) {
      if (matchesHeader(fields, kBoxHeader, 5)) {
        points = false;
      } else if (matchesHeader(fields, kPointHeader, 3)) {
        points = true;
      } else {
        problem = at(path, lineNumber, 1) + "the first line must be the header " + kHeaders + ", not '" +
                  std::string(trimField(line)) + "'";
        return false;
      }
      haveHeader = true;
      continue;
    }

    const char* const* header = points ? kPointHeader : kBoxHeader;
    const size_t expected = points ? 3 : 5;
    if (fields.size() != expected) {
      // Too many: the comma that starts the first extra field; too few: just past the line's end.
      size_t column = line.size() + 1;
      if (fields.size() > expected) {
        size_t comma = 0;
        for (size_t k = 0; k < expected; ++k) comma = line.find(',', k == 0 ? 0 : comma + 1);
        column = comma + 1;
      }
      problem = at(path, lineNumber, column) + std::to_string(fields.size()) + " field" +
                (fields.size() == 1 ? "" : "s") + " where the header has " + std::to_string(expected) + " (" +
                (points ? "name,lat,lon" : "name,north,south,east,west") + ")";
      return false;
    }

    Region region;
    region.kind = points ? RegionKind::Point : RegionKind::Box;
    region.origin = path + ":" + std::to_string(lineNumber);
    region.name = std::string(fields[0].text);
    if (std::string nameProblem = checkRegionName(region.name); !nameProblem.empty()) {
      problem = at(path, lineNumber, fields[0].column) + nameProblem;
      return false;
    }
    std::string_view texts[4];
    for (size_t i = 1; i < expected; ++i) texts[i - 1] = fields[i].text;
    int badField = 0;
    const std::string valueProblem = points ? readPointCoordinates(texts, header + 1, region, badField)
                                            : readBoxBounds(texts, header + 1, region, badField);
    if (!valueProblem.empty()) {
      problem = at(path, lineNumber, fields[static_cast<size_t>(badField) + 1].column) + valueProblem;
      return false;
    }
    if (std::string twice = claimRegionName(names, region.name, region.origin); !twice.empty()) {
      problem = at(path, lineNumber, fields[0].column) + twice;
      return false;
    }
    regions.push_back(std::move(region));
    ++regionCount;
  }
  if (!haveHeader) {
    problem = path + ": the file is empty; it must start with the header " + kHeaders;
    return false;
  }
  if (regionCount == 0) {
    problem = path + ": no region after the header line";
    return false;
  }
  return true;
}

bool readRegionsFile(const std::string& path, std::vector<Region>& regions, RegionNames& names,
                     std::string& problem) {
  std::string text;
  if (const int failure = readTextFile(path, text); failure != 0) {
    problem = "--regions '" + path + "': cannot read it: " + std::strerror(failure);
    return false;
  }
  return parseRegionsText(text, path, regions, names, problem);
}
