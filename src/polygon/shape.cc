#include "polygon/shape.h"

#include <algorithm>
#include <cmath>
#include <limits>

double ringArea(const Ring& ring) {
  const auto& p = ring.points;
  if (p.size() < 3) return 0;
  // Corners taken relative to the first keep the products small, so a small ring far from the
  // origin loses no digits to cancellation.
  const double x0 = p[0].lon, y0 = p[0].lat;
  double twice = 0;
  for (size_t i = 1; i + 1 < p.size(); ++i) {
    twice += (p[i].lon - x0) * (p[i + 1].lat - y0) - (p[i + 1].lon - x0) * (p[i].lat - y0);
  }
  return std::abs(twice) / 2;
}

double shapeArea(const Shape& shape) {
  double area = 0;
  for (const Polygon& piece : shape.pieces) {
    area += ringArea(piece.outer);
    for (const Ring& hole : piece.holes) area -= ringArea(hole);
  }
  return area;
}

namespace {

struct Span {
  double from, to;
};

}  // namespace

LonLatBox shapeBounds(const Shape& shape) {
  LonLatBox box;
  box.south = std::numeric_limits<double>::infinity();
  box.north = -box.south;
  std::vector<Span> spans;
  bool allRound = false;
  for (const Polygon& piece : shape.pieces) {
    const auto& points = piece.outer.points;
    if (points.empty()) continue;
    double west = points[0].lon, east = west;
    for (const LonLat& p : points) {
      west = std::min(west, p.lon);
      east = std::max(east, p.lon);
      box.south = std::min(box.south, p.lat);
      box.north = std::max(box.north, p.lat);
    }
    if (east - west >= 360) allRound = true;
    const double from = west - 360 * std::floor((west + 180) / 360);
    // Each piece three times, a globe apart: then every gap between pieces that starts within
    // -180 .. 180 shows whole, wherever the pieces were given.
    for (double shift : {-360.0, 0.0, 360.0}) spans.push_back({from + shift, from + shift + (east - west)});
  }
  if (spans.empty()) return LonLatBox{};

  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
  double widestGap = 0, gapEnd = 0;
  double reach = spans[0].to;
  for (size_t i = 1; i < spans.size(); ++i) {
    if (spans[i].from > reach && reach >= -180 && reach < 180 && spans[i].from - reach > widestGap) {
      widestGap = spans[i].from - reach;
      gapEnd = spans[i].from;
    }
    reach = std::max(reach, spans[i].to);
  }
  if (allRound || widestGap <= 0) {
    box.west = -180;
    box.east = 180;
    return box;
  }
  box.west = gapEnd - 360 * std::floor((gapEnd + 180) / 360);
  box.east = box.west + (360 - widestGap);
  return box;
}
