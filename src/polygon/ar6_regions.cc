/*
 * Builds the AR6 reference regions from the corner list compiled into the program, and picks
 * regions out of them by acronym. Lines that share an acronym merge into one region with several
 * pieces. selectAr6Regions checks a user's comma-separated list against a freshly built set and
 * reports the first problem it finds.
 */
#include "polygon/ar6_regions.h"

#include <charconv>

// The published corner lists, as a string made from data/ar6/ar6-land-regions-v4.csv at build time.
#include "polygon/ar6_regions_csv.h"
#include "text/ascii.h"

namespace {

// Takes the text up to the first comma and drops that text and the comma from `line`; with no
// comma it returns the whole rest and leaves `line` empty, so "a,b" gives "a" and then "b".
std::string_view nextField(std::string_view& line) {
  const size_t comma = line.find(',');
  const std::string_view field = line.substr(0, comma);
  line.remove_prefix(comma == std::string_view::npos ? line.size() : comma + 1);
  return field;
}

// True only when the whole field parses as a number: "12.5" passes, while "12.5x" and an empty
// field fail.
bool number(std::string_view text, double& value) {
  const auto end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc() && result.ptr == end;
}

// "lon|lat,lon|lat,..." up to the first empty field.
Ring corners(std::string_view fields) {
  Ring ring;
  while (!fields.empty()) {
    const std::string_view corner = nextField(fields);
    const size_t bar = corner.find('|');
    LonLat p;
    // The first field without a '|', or with a side that is not a number, ends the ring and keeps
    // the corners read before it; an empty field from a trailing comma ends it this way.
    if (bar == std::string_view::npos || !number(corner.substr(0, bar), p.lon) ||
        !number(corner.substr(bar + 1), p.lat)) {
      break;
    }
    ring.points.push_back(p);
  }
  return ring;
}

}  // namespace

std::vector<Ar6Region> ar6Regions() {
  std::vector<Ar6Region> regions;
  std::string_view csv = kAr6RegionsCsv;
  while (!csv.empty()) {
    const size_t end = csv.find('\n');
    std::string_view line = csv.substr(0, end);
    csv.remove_prefix(end == std::string_view::npos ? csv.size() : end + 1);
    // Drops a carriage return so that CRLF line ends parse the same; blank lines are skipped.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const std::string_view continent = nextField(line), kind = nextField(line), name = nextField(line);
    std::string_view acronym = nextField(line);
    // "RAR*" is the piece of RAR across the 180-degree meridian: one more polygon of that region.
    const bool otherSide = !acronym.empty() && acronym.back() == '*';
    if (otherSide) acronym.remove_suffix(1);
    // A region seen before takes this line as one more piece; its name, continent and kind stay
    // those of its first line.
    Ar6Region* region = nullptr;
    for (Ar6Region& known : regions) {
      if (known.acronym == acronym) region = &known;
    }
    if (!region) {
      regions.push_back({std::string(acronym), std::string(name), std::string(continent), std::string(kind), {}});
      // The pointer into `regions` is used only before the next push_back, so a reallocation never
      // reaches it.
      region = &regions.back();
    }
    region->shape.pieces.push_back({corners(line), {}});
  }
  return regions;
}

const Ar6Region* findAr6Region(const std::vector<Ar6Region>& regions, std::string_view acronym) {
  for (const Ar6Region& region : regions) {
    if (sameIgnoringCase(region.acronym, acronym)) return &region;
  }
  return nullptr;
}

std::string ar6Acronyms(const std::vector<Ar6Region>& regions) {
  std::string list;
  for (const Ar6Region& region : regions) {
    if (!list.empty()) list += ", ";
    list += region.acronym;
  }
  return list;
}

bool selectAr6Regions(std::string_view list, std::vector<Ar6Region>& out, std::string& error) {
  // On failure `out` keeps the regions accepted before the failing item.
  out.clear();
  std::vector<Ar6Region> regions = ar6Regions();
  if (sameIgnoringCase(trimmed(list), "all")) {
    out = std::move(regions);
    return true;
  }
  if (trimmed(list).empty()) {
    error = "no AR6 region named; name acronyms separated by commas, or all";
    return false;
  }
  while (true) {
    const size_t comma = list.find(',');
    const std::string_view item = trimmed(list.substr(0, comma));
    if (item.empty()) {
      error = "an empty AR6 region name in the list (two commas in a row, or one at an end)";
      return false;
    }
    if (sameIgnoringCase(item, "all")) {
      error = "'all' names every AR6 region, so it stands alone rather than in a list";
      return false;
    }
    const Ar6Region* region = findAr6Region(regions, item);
    if (!region) {
      error = "unknown AR6 region '" + std::string(item) + "'; the regions are " + ar6Acronyms(regions) + ", or all";
      return false;
    }
    // Duplicates are compared by the stored acronym, so "neu, NEU" counts as naming NEU twice.
    for (const Ar6Region& chosen : out) {
      if (chosen.acronym == region->acronym) {
        error = "AR6 region " + region->acronym + " is named twice";
        return false;
      }
    }
    out.push_back(*region);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return true;
}
