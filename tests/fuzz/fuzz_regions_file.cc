// Arbitrary text as a regions file (--regions). The reader either gives regions that each pass the
// checks of the command line's own boxes and points, or one problem on one line that starts with the
// file's name and a place in it. A byte order mark in front, or CR LF line ends for LF ones, change
// nothing it reads.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/region_fields.h"
#include "cli/regions_file.h"

namespace {

// Prints both parts on one line to stderr and aborts, so the fuzzer keeps the input as a crash
// with the reason shown.
[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

// One reading's whole outcome, so that the checks can compare the plain text and its altered
// copies field by field.
struct Read {
  bool ok = false;
  std::vector<Region> regions;
  std::string problem;
};

Read parse(std::string_view text) {
  Read r;
  RegionNames names;
  // The fixed name "r.csv" is what every problem and origin is checked to begin with, and the
  // fresh RegionNames keeps names claimed by one reading out of the next.
  r.ok = parseRegionsText(text, "r.csv", r.regions, names, r.problem);
  return r;
}

// "r.csv:LINE:COLUMN: ", the place a problem is shown at.
std::string_view placeOf(const std::string& problem) {
  // Returns the problem up to its third colon, so "r.csv:4:7: text" gives "r.csv:4:7". With fewer
  // than three colons it returns an empty view.
  size_t colons = 0;
  for (size_t i = 0; i < problem.size(); ++i) {
    if (problem[i] == ':' && ++colons == 3) return std::string_view(problem).substr(0, i);
  }
  return {};
}

// Regions must match at the same index, so a change in order counts as a difference.
bool sameRegions(const std::vector<Region>& a, const std::vector<Region>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const Region &x = a[i], &y = b[i];
    if (x.name != y.name || x.kind != y.kind || x.origin != y.origin || x.box.latMax != y.box.latMax ||
        x.box.latMin != y.box.latMin || x.box.lonMax != y.box.lonMax || x.box.lonMin != y.box.lonMin ||
        x.pointLat != y.pointLat || x.pointLon != y.pointLon) {
      return false;
    }
  }
  return true;
}

void checkRead(const Read& r, std::string_view text) {
  if (!r.ok) {
    // rfind from position 0 tests only the prefix.
    if (r.problem.rfind("r.csv:", 0) != 0) fail("a problem that does not start with the file's name", r.problem);
    if (r.problem.find('\n') != std::string::npos) fail("a problem of more than one line", r.problem);
    return;
  }
  if (r.regions.empty()) fail("success without a region", "");
  // One more than the number of line feeds, so "a\nb" counts 2 lines.
  size_t lines = 1;
  for (const char c : text) lines += c == '\n';
  RegionNames names;
  for (const Region& region : r.regions) {
    if (std::string why; !checkRegionName(region.name, why)) fail("a name the checks refuse", why);
    // A fresh table per check, so a name refused here was given twice within this one reading.
    if (std::string twice; !claimRegionName(names, region.name, region.origin, twice))
      fail("a name given twice", twice);
    if (region.origin.rfind("r.csv:", 0) != 0 || std::stoul(region.origin.substr(6)) > lines) {
      fail("an origin outside the file", region.origin);
    }
    if (region.kind == RegionKind::Point) {
      // Negated comparisons, so a NaN coordinate fails too.
      if (!(region.pointLat >= -90 && region.pointLat <= 90 && region.pointLon >= -180 && region.pointLon <= 180)) {
        fail("a point off the globe", region.name);
      }
    } else if (region.kind == RegionKind::Box) {
      const BoxBounds& b = region.box;
      // Longitudes are not ordered, so a box whose lonMin lies east of its lonMax passes.
      if (!(b.latMin >= -90 && b.latMax <= 90 && b.latMin <= b.latMax && b.lonMin >= -180 && b.lonMin <= 180 &&
            b.lonMax >= -180 && b.lonMax <= 180)) {
        fail("a box off the globe or upside down", region.name);
      }
    } else {
      fail("a region that is neither box nor point", region.name);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Read read = parse(text);
  checkRead(read, text);

  // A text that already starts with the mark is not given a second one. The marked copy must match
  // exactly, problem text included, so places are counted after the mark.
  if (text.rfind("\xef\xbb\xbf", 0) != 0) {
    const Read marked = parse("\xef\xbb\xbf" + std::string(text));
    if (marked.ok != read.ok || marked.problem != read.problem || !sameRegions(marked.regions, read.regions)) {
      fail("a byte order mark changes the reading", marked.problem + " | " + read.problem);
    }
  }

  // Only text that has line feeds and no carriage returns is converted, so "a\nb" becomes
  // "a\r\nb".
  if (text.find('\r') == std::string_view::npos && text.find('\n') != std::string_view::npos) {
    std::string crlf;
    for (const char c : text) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    const Read windows = parse(crlf);
    // Only the place of a problem must match, not its wording.
    if (windows.ok != read.ok || placeOf(windows.problem) != placeOf(read.problem) ||
        !sameRegions(windows.regions, read.regions)) {
      fail("CR LF line ends change the reading", windows.problem + " | " + read.problem);
    }
  }
  return 0;
}
