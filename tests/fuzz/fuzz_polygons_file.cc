// Arbitrary text as a --polygons file, read as the command line reads it: the JSON, the GeoJSON
// structure, the shape checks and the region names. Every region it gives must pass the shape checks
// again, lie on the globe and carry a name the command line accepts, once; every refusal must say
// why; a byte order mark in front changes nothing.
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/polygon_regions.h"
#include "cli/region_fields.h"
#include "polygon/shape.h"
#include "polygon/shape_check.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

struct Read {
  bool ok = false;
  std::vector<Region> regions;
  std::string problem;
};

// The text as a file of its own, read through its path as the program reads one.
Read readAsFile(std::string_view text) {
  const int fd = memfd_create("fuzz-polygons", 0);
  if (fd < 0) fail("memfd_create", "");
  if (!text.empty() && write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) fail("write", "");
  Read r;
  RegionNames names;
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  r.ok = readPolygonsFile(path, "name", "--polygons", r.regions, names, r.problem);
  close(fd);
  return r;
}

bool sameShape(const Shape& a, const Shape& b) {
  const auto sameRing = [](const Ring& x, const Ring& y) {
    if (x.points.size() != y.points.size()) return false;
    for (size_t i = 0; i < x.points.size(); ++i) {
      if (x.points[i].lon != y.points[i].lon || x.points[i].lat != y.points[i].lat) return false;
    }
    return true;
  };
  if (a.pieces.size() != b.pieces.size()) return false;
  for (size_t i = 0; i < a.pieces.size(); ++i) {
    const Polygon &p = a.pieces[i], &q = b.pieces[i];
    if (!sameRing(p.outer, q.outer) || p.holes.size() != q.holes.size()) return false;
    for (size_t h = 0; h < p.holes.size(); ++h) {
      if (!sameRing(p.holes[h], q.holes[h])) return false;
    }
  }
  return true;
}

void checkRegion(const Region& region) {
  if (region.kind != RegionKind::Polygon) fail("a region that is no polygon", region.name);
  if (std::string why; !checkShape(region.shape, why)) fail("a region the shape checks refuse", why);
  if (region.shape.pieces.empty()) fail("a region without pieces", region.name);
  for (const Polygon& piece : region.shape.pieces) {
    for (size_t r = 0; r <= piece.holes.size(); ++r) {
      const Ring& ring = r == 0 ? piece.outer : piece.holes[r - 1];
      if (ring.points.size() < 3) fail("a ring of fewer than 3 corners", region.name);
      for (const LonLat& p : ring.points) {
        if (!(std::isfinite(p.lon) && p.lat >= -90 && p.lat <= 90 && p.lon >= -360 && p.lon <= 360)) {
          fail("a corner off the globe", region.name);
        }
      }
    }
  }
  const LonLatBox bounds = shapeBounds(region.shape);
  if (!(bounds.west <= bounds.east && bounds.south <= bounds.north && bounds.west >= -180 && bounds.west < 180)) {
    fail("bounds out of order", region.name);
  }
}

// A refusal's text with its numbers taken out: a byte order mark moves the byte a refusal names.
std::string withoutNumbers(const std::string& problem) {
  std::string out;
  for (const char ch : problem) {
    if (ch < '0' || ch > '9') {
      out += ch;
    } else if (out.empty() || out.back() != '#') {
      out += '#';
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Read read = readAsFile(text);
  if (!read.ok) {
    if (read.problem.empty()) fail("a refusal without a reason", "");
  } else {
    if (read.regions.empty()) fail("success without a region", "");
    RegionNames names;
    for (const Region& region : read.regions) {
      checkRegion(region);
      if (std::string why; !checkRegionName(region.name, why)) fail("a name the checks refuse", why);
      if (std::string twice; !claimRegionName(names, region.name, region.origin, twice))
        fail("a name given twice", twice);
    }
  }

  if (text.rfind("\xef\xbb\xbf", 0) != 0) {
    const Read marked = readAsFile("\xef\xbb\xbf" + std::string(text));
    bool same = marked.ok == read.ok && withoutNumbers(marked.problem) == withoutNumbers(read.problem) &&
                marked.regions.size() == read.regions.size();
    for (size_t i = 0; same && i < read.regions.size(); ++i) {
      same =
          marked.regions[i].name == read.regions[i].name && sameShape(marked.regions[i].shape, read.regions[i].shape);
    }
    if (!same) fail("a byte order mark changes the reading", marked.problem + " | " + read.problem);
  }
  return 0;
}
