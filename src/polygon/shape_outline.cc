#include "polygon/shape_outline.h"

#include <algorithm>
#include <cmath>

namespace {

// An edge along the 180-degree meridian, with the region on its west side (at +180, facing west) or
// on its east side (at -180, or at +180 of a ring given past it).
struct MeridianEdge {
  const Ring* ring;
  size_t edge;  // from corner `edge` to the next
  double south, north;
  bool regionEast;
};

bool onMeridian(double lon) { return std::fmod(std::abs(lon), 360.0) == 180.0; }

// The ring's side of an edge at longitude `lon`: east when any corner lies east of it.
bool regionEastOf(const Ring& ring, double lon) {
  for (const LonLat& p : ring.points) {
    if (p.lon != lon) return p.lon > lon;
  }
  return false;
}

struct Interval {
  double from, to;
};

// [from, to] less the intervals of `cut`, in order from `from` towards `to`.
std::vector<Interval> remainder(double from, double to, std::vector<Interval> cut) {
  const bool up = to >= from;
  const double lo = std::min(from, to), hi = std::max(from, to);
  std::sort(cut.begin(), cut.end(), [](const Interval& a, const Interval& b) { return a.from < b.from; });
  std::vector<Interval> kept;
  double at = lo;
  for (const Interval& c : cut) {
    if (c.to <= at || c.from >= hi) continue;
    if (c.from > at) kept.push_back({at, c.from});
    at = std::max(at, c.to);
  }
  if (at < hi) kept.push_back({at, hi});
  if (!up) {
    std::reverse(kept.begin(), kept.end());
    for (Interval& k : kept) std::swap(k.from, k.to);
  }
  return kept;
}

}  // namespace

std::vector<Outline> shapeOutline(const Shape& shape) {
  std::vector<const Ring*> rings;
  for (const Polygon& piece : shape.pieces) {
    rings.push_back(&piece.outer);
    for (const Ring& hole : piece.holes) rings.push_back(&hole);
  }
  std::vector<MeridianEdge> meridian;
  for (const Ring* ring : rings) {
    const auto& p = ring->points;
    for (size_t i = 0; i < p.size(); ++i) {
      const LonLat& a = p[i];
      const LonLat& b = p[(i + 1) % p.size()];
      if (a.lon != b.lon || a.lat == b.lat || !onMeridian(a.lon)) continue;
      meridian.push_back({ring, i, std::min(a.lat, b.lat), std::max(a.lat, b.lat), regionEastOf(*ring, a.lon)});
    }
  }

  std::vector<Outline> lines;
  for (const Ring* ring : rings) {
    const auto& p = ring->points;
    if (p.size() < 2) continue;
    // The ring's edges as drawn pieces, in order; a piece that does not start where the last ended
    // starts a new line.
    std::vector<Outline> pieces;
    auto draw = [&](LonLat from, LonLat to) {
      if (pieces.empty() || pieces.back().back().lon != from.lon || pieces.back().back().lat != from.lat) {
        pieces.push_back({from});
      }
      pieces.back().push_back(to);
    };
    for (size_t i = 0; i < p.size(); ++i) {
      const LonLat& a = p[i];
      const LonLat& b = p[(i + 1) % p.size()];
      const auto self = std::find_if(meridian.begin(), meridian.end(),
                                     [&](const MeridianEdge& m) { return m.ring == ring && m.edge == i; });
      if (self == meridian.end()) {
        draw(a, b);
        continue;
      }
      std::vector<Interval> inside;
      for (const MeridianEdge& other : meridian) {
        if (other.regionEast != self->regionEast) inside.push_back({other.south, other.north});
      }
      for (const Interval& k : remainder(a.lat, b.lat, inside)) draw({a.lon, k.from}, {a.lon, k.to});
    }
    if (pieces.empty()) continue;
    // A ring broken somewhere other than at its first corner: its last line runs on into its first.
    if (pieces.size() > 1 && pieces.back().back().lon == pieces.front().front().lon &&
        pieces.back().back().lat == pieces.front().front().lat) {
      pieces.back().insert(pieces.back().end(), pieces.front().begin() + 1, pieces.front().end());
      pieces.erase(pieces.begin());
    }
    for (Outline& line : pieces) lines.push_back(std::move(line));
  }
  return lines;
}
