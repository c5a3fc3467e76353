#include "polygon/shape_check.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// A ring's corners as its edges see them: a corner repeated right after itself, or the first
// repeated at the end, once.
std::vector<LonLat> corners(const Ring& ring) {
  std::vector<LonLat> out;
  for (const LonLat& p : ring.points) {
    if (out.empty() || p.lon != out.back().lon || p.lat != out.back().lat) out.push_back(p);
  }
  while (out.size() > 1 && out.back().lon == out.front().lon && out.back().lat == out.front().lat) out.pop_back();
  return out;
}

size_t distinctCorners(std::vector<LonLat> points) {
  auto less = [](const LonLat& a, const LonLat& b) { return a.lon != b.lon ? a.lon < b.lon : a.lat < b.lat; };
  std::sort(points.begin(), points.end(), less);
  auto same = [](const LonLat& a, const LonLat& b) { return a.lon == b.lon && a.lat == b.lat; };
  return static_cast<size_t>(std::unique(points.begin(), points.end(), same) - points.begin());
}

std::string ringName(size_t polygon, size_t ring) {
  return (ring == 0 ? std::string("the outer ring") : "hole " + std::to_string(ring)) + " of polygon " +
         std::to_string(polygon + 1);
}

std::string number(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", x);
  return text;
}

std::string place(LonLat p) { return number(p.lon) + "," + number(p.lat); }

struct Edge {
  LonLat a, b;
  int32_t ring;   // 0 the outer ring, then the holes
  int32_t index;  // edge i runs from corner i to corner i + 1
  double west() const { return std::min(a.lon, b.lon); }
  double east() const { return std::max(a.lon, b.lon); }
  double south() const { return std::min(a.lat, b.lat); }
  double north() const { return std::max(a.lat, b.lat); }
};

double orient(LonLat a, LonLat b, LonLat c) {
  return (b.lon - a.lon) * (c.lat - a.lat) - (b.lat - a.lat) * (c.lon - a.lon);
}

// c, known to lie on the line through a and b, lies on the segment between them.
bool within(LonLat a, LonLat b, LonLat c) {
  return std::min(a.lon, b.lon) <= c.lon && c.lon <= std::max(a.lon, b.lon) && std::min(a.lat, b.lat) <= c.lat &&
         c.lat <= std::max(a.lat, b.lat);
}

// Whether two edges meet, and where (a point they share).
bool meet(const Edge& e, const Edge& f, LonLat& at) {
  const double o1 = orient(e.a, e.b, f.a), o2 = orient(e.a, e.b, f.b);
  const double o3 = orient(f.a, f.b, e.a), o4 = orient(f.a, f.b, e.b);
  if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0))) {
    const double s = o1 / (o1 - o2);
    at = {f.a.lon + s * (f.b.lon - f.a.lon), f.a.lat + s * (f.b.lat - f.a.lat)};
    return true;
  }
  if (o1 == 0 && within(e.a, e.b, f.a)) return at = f.a, true;
  if (o2 == 0 && within(e.a, e.b, f.b)) return at = f.b, true;
  if (o3 == 0 && within(f.a, f.b, e.a)) return at = e.a, true;
  if (o4 == 0 && within(f.a, f.b, e.b)) return at = e.b, true;
  return false;
}

struct Checker {
  size_t polygon;
  const std::vector<size_t>& ringSizes;
  std::string problem;

  // Looks at one pair of edges; false once a problem is found.
  bool pair(const Edge& e, const Edge& f) {
    if (e.north() < f.south() || f.north() < e.south() || e.east() < f.west() || f.east() < e.west()) return true;
    LonLat at;
    if (e.ring == f.ring) {
      const auto n = static_cast<int32_t>(ringSizes[size_t(e.ring)]);
      const bool fAfterE = (e.index + 1) % n == f.index, eAfterF = (f.index + 1) % n == e.index;
      if (fAfterE || eAfterF) {
        // Neighbours share a corner; they go wrong only by running back along each other.
        const LonLat shared = fAfterE ? e.b : e.a;
        const LonLat p = fAfterE ? e.a : e.b, q = fAfterE ? f.b : f.a;
        const double dot = (p.lon - shared.lon) * (q.lon - shared.lon) + (p.lat - shared.lat) * (q.lat - shared.lat);
        if (orient(shared, p, q) == 0 && dot > 0) {
          problem = ringName(polygon, size_t(e.ring)) + " turns back on itself at " + place(shared);
          return false;
        }
        return true;
      }
      if (meet(e, f, at)) {
        problem = ringName(polygon, size_t(e.ring)) + " crosses or touches itself near " + place(at);
        return false;
      }
      return true;
    }
    if (meet(e, f, at)) {
      const Edge& first = e.ring < f.ring ? e : f;
      const Edge& second = e.ring < f.ring ? f : e;
      problem = ringName(polygon, size_t(second.ring)) + " meets " +
                (first.ring == 0 ? std::string("its outer ring") : "hole " + std::to_string(first.ring)) + " near " +
                place(at);
      return false;
    }
    return true;
  }
};

// Compares every two edges that could meet: edges go into latitude strips (each into every strip it
// reaches), and within a strip, sorted by their west ends, an edge is compared only with the edges
// that begin before it ends.
std::string crossings(size_t polygon, const std::vector<Edge>& edges, const std::vector<size_t>& ringSizes) {
  Checker check{polygon, ringSizes, {}};
  const size_t m = edges.size();
  const double edgeCount = static_cast<double>(m);
  if (m <= 32) {
    for (size_t i = 0; i < m; ++i) {
      for (size_t j = i + 1; j < m; ++j) {
        if (!check.pair(edges[i], edges[j])) return check.problem;
      }
    }
    return {};
  }
  double south = edges[0].south(), north = edges[0].north(), heights = 0;
  for (const Edge& e : edges) {
    south = std::min(south, e.south());
    north = std::max(north, e.north());
    heights += e.north() - e.south();
  }
  // Strips about a third of the mean edge's height: every edge lands in about four strips, so the
  // strips hold about four times the edges however long the edges are.
  const double span = north - south;
  size_t strips = 1;
  if (span > 0 && heights > 0)
    strips = static_cast<size_t>(std::clamp(3.0 * edgeCount * span / heights, 1.0, 4.0 * edgeCount));
  const double stripHeight = span > 0 ? span / static_cast<double>(strips) : 1;
  auto stripOf = [&](double lat) {
    return std::min(strips - 1, static_cast<size_t>(std::max(0.0, (lat - south) / stripHeight)));
  };
  std::vector<size_t> start(strips + 1, 0);
  for (const Edge& e : edges) {
    for (size_t s = stripOf(e.south()); s <= stripOf(e.north()); ++s) ++start[s + 1];
  }
  for (size_t s = 0; s < strips; ++s) start[s + 1] += start[s];
  std::vector<uint32_t> members(start[strips]);
  std::vector<size_t> fill(start.begin(), start.end() - 1);
  for (size_t i = 0; i < m; ++i) {
    for (size_t s = stripOf(edges[i].south()); s <= stripOf(edges[i].north()); ++s) {
      members[fill[s]++] = static_cast<uint32_t>(i);
    }
  }
  for (size_t s = 0; s < strips; ++s) {
    auto first = members.begin() + static_cast<std::ptrdiff_t>(start[s]);
    auto last = members.begin() + static_cast<std::ptrdiff_t>(start[s + 1]);
    std::sort(first, last, [&](uint32_t a, uint32_t b) { return edges[a].west() < edges[b].west(); });
    for (auto i = first; i != last; ++i) {
      const Edge& e = edges[*i];
      for (auto j = i + 1; j != last && edges[*j].west() <= e.east(); ++j) {
        if (!check.pair(e, edges[*j])) return check.problem;
      }
    }
  }
  return {};
}

// Whether p lies inside the ring (p on no edge of it).
bool inside(LonLat p, const std::vector<LonLat>& ring) {
  bool in = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const LonLat a = ring[i], b = ring[j];
    if ((a.lat > p.lat) != (b.lat > p.lat) && p.lon < a.lon + (p.lat - a.lat) * (b.lon - a.lon) / (b.lat - a.lat)) {
      in = !in;
    }
  }
  return in;
}

std::string checkPolygon(size_t polygon, const Polygon& piece) {
  std::vector<std::vector<LonLat>> rings;
  rings.reserve(piece.holes.size() + 1);
  rings.push_back(corners(piece.outer));
  for (const Ring& hole : piece.holes) rings.push_back(corners(hole));

  for (size_t r = 0; r < rings.size(); ++r) {
    const Ring& given = r == 0 ? piece.outer : piece.holes[r - 1];
    for (size_t i = 0; i < given.points.size(); ++i) {
      const LonLat p = given.points[i];
      auto corner = [&] { return "corner " + std::to_string(i + 1) + " of " + ringName(polygon, r); };
      if (!std::isfinite(p.lon) || !std::isfinite(p.lat)) return corner() + " is not a pair of numbers";
      if (p.lat < -90 || p.lat > 90) return corner() + " has latitude " + number(p.lat) + ", outside -90 .. 90";
      if (p.lon < -360 || p.lon > 360) return corner() + " has longitude " + number(p.lon) + ", outside -360 .. 360";
    }
    if (distinctCorners(rings[r]) < 3) return ringName(polygon, r) + " has fewer than 3 distinct corners";
  }
  double west = rings[0][0].lon, east = west;
  for (const LonLat& p : rings[0]) {
    west = std::min(west, p.lon);
    east = std::max(east, p.lon);
  }
  if (east - west > 360) return "polygon " + std::to_string(polygon + 1) + " is wider than 360 degrees of longitude";

  std::vector<Edge> edges;
  std::vector<size_t> ringSizes;
  for (size_t r = 0; r < rings.size(); ++r) {
    const auto& p = rings[r];
    ringSizes.push_back(p.size());
    for (size_t i = 0; i < p.size(); ++i) {
      edges.push_back({p[i], p[(i + 1) % p.size()], static_cast<int32_t>(r), static_cast<int32_t>(i)});
    }
  }
  std::string problem = crossings(polygon, edges, ringSizes);
  if (!problem.empty()) return problem;
  // No ring meets another, so one corner of a hole tells on which side of the outer ring it lies.
  for (size_t r = 1; r < rings.size(); ++r) {
    if (!inside(rings[r][0], rings[0])) return ringName(polygon, r) + " lies outside its outer ring";
  }
  return {};
}

}  // namespace

bool checkShape(const Shape& shape, std::string& problem) {
  if (shape.pieces.empty()) {
    problem = "the shape has no polygons";
    return false;
  }
  for (size_t i = 0; i < shape.pieces.size(); ++i) {
    if (problem = checkPolygon(i, shape.pieces[i]); !problem.empty()) return false;
  }
  return true;
}
