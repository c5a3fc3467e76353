#include "picture/label_placement.h"

#include <algorithm>
#include <cmath>

namespace {

// Rectangles that only touch do not overlap.
bool overlaps(const PageRect& a, const PageRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool inside(const PageRect& inner, const PageRect& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

struct Segment {
  double x1, y1, x2, y2;
};

// Whether the segment passes through the rectangle (Liang-Barsky clipping).
bool crosses(const Segment& s, const PageRect& r) {
  double t0 = 0, t1 = 1;
  const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {s.x1 - r.left, r.right - s.x1, s.y1 - r.top, r.bottom - s.y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] <= 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 >= t1) return false;
  }
  return true;
}

// The point of `r` nearest to (x, y).
void nearestPoint(const PageRect& r, double x, double y, double& nx, double& ny) {
  nx = std::clamp(x, r.left, r.right);
  ny = std::clamp(y, r.top, r.bottom);
}

// A label this close to its anchor needs no leader line: it is plainly the anchor's.
constexpr double kBesideDistance = 9;
// Rings of places round the anchor, this far apart, out to the reach.
constexpr double kRingStep = 8;
constexpr double kReach = 320;
constexpr int kDirections = 24;

}  // namespace

std::vector<PlacedLabel> placeLabels(const std::vector<LabelRequest>& requests, const std::vector<PageRect>& obstacles,
                                     const PageRect& page) {
  std::vector<PlacedLabel> placed(requests.size());
  std::vector<PageRect> taken;    // labels placed so far
  std::vector<Segment> leaders;   // their leader lines
  for (size_t i = 0; i < requests.size(); ++i) {
    const LabelRequest& q = requests[i];
    const auto rectAt = [&](double left, double baseline) {
      return PageRect{left, baseline - q.above, left + q.width, baseline + q.below};
    };
    // Whether the label may stand there; when it may, the leader line it needs, if any.
    const auto tryPlace = [&](double left, double baseline) {
      const PageRect r = rectAt(left, baseline);
      if (!inside(r, page)) return false;
      for (const PageRect& o : obstacles)
        if (overlaps(r, o)) return false;
      for (const PageRect& o : taken)
        if (overlaps(r, o)) return false;
      for (const Segment& s : leaders)
        if (crosses(s, r)) return false;
      double nx = 0, ny = 0;
      nearestPoint(r, q.anchorX, q.anchorY, nx, ny);
      const double distance = std::hypot(nx - q.anchorX, ny - q.anchorY);
      PlacedLabel p;
      p.placed = true;
      p.left = left;
      p.baseline = baseline;
      if (distance > kBesideDistance + q.anchorRadius) {
        const double along = q.anchorRadius / distance;
        const Segment s{q.anchorX + (nx - q.anchorX) * along, q.anchorY + (ny - q.anchorY) * along, nx, ny};
        // The line must not run through another label or an obstacle other than the anchor's own.
        for (const PageRect& o : taken)
          if (crosses(s, o)) return false;
        for (const PageRect& o : obstacles) {
          const bool own = q.anchorX >= o.left && q.anchorX <= o.right && q.anchorY >= o.top && q.anchorY <= o.bottom;
          if (!own && crosses(s, o)) return false;
        }
        p.leader = true;
        p.x1 = s.x1;
        p.y1 = s.y1;
        p.x2 = s.x2;
        p.y2 = s.y2;
      }
      placed[i] = p;
      return true;
    };

    bool done = false;
    for (size_t k = 0; k < q.preferredLefts.size() && !done; ++k) done = tryPlace(q.preferredLefts[k], q.preferredBaselines[k]);
    const double height = q.above + q.below;
    for (double ring = kRingStep; ring <= kReach && !done; ring += kRingStep) {
      for (int d = 0; d < kDirections && !done; ++d) {
        // Right of the anchor first, then round it; the label's side nearest the anchor lies `ring` away.
        const double angle = 2 * 3.14159265358979323846 * d / kDirections;
        const double dx = std::cos(angle) * ring, dy = std::sin(angle) * ring;
        const double left = dx > 0.3 * ring ? q.anchorX + dx : dx < -0.3 * ring ? q.anchorX + dx - q.width
                                                                                 : q.anchorX + dx - q.width / 2;
        const double top = dy > 0.3 * ring ? q.anchorY + dy : dy < -0.3 * ring ? q.anchorY + dy - height
                                                                                : q.anchorY + dy - height / 2;
        done = tryPlace(left, top + q.above);
      }
    }
    if (!done) continue;
    taken.push_back(rectAt(placed[i].left, placed[i].baseline));
    if (placed[i].leader) leaders.push_back({placed[i].x1, placed[i].y1, placed[i].x2, placed[i].y2});
  }
  return placed;
}
