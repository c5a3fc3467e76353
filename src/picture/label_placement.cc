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
// A column of labels from a crowded place starts this far beyond its outermost anchor.
constexpr double kColumnGap = 16;
// Markers this close to another (across, down) are in a crowded place.
constexpr double kCrowdedWidth = 40;
constexpr double kCrowdedHeight = 16;

}  // namespace

std::vector<PlacedLabel> placeLabels(const std::vector<LabelRequest>& requests, const std::vector<PageRect>& obstacles,
                                     const PageRect& page) {
  std::vector<PlacedLabel> placed(requests.size());
  std::vector<PageRect> taken;    // labels placed so far
  std::vector<Segment> leaders;   // their leader lines
  const auto rectOf = [](const LabelRequest& q, double left, double baseline) {
    return PageRect{left, baseline - q.above, left + q.width, baseline + q.below};
  };
  const auto isFree = [&](const PageRect& r) {
    if (!inside(r, page)) return false;
    for (const PageRect& o : obstacles)
      if (overlaps(r, o)) return false;
    for (const PageRect& o : taken)
      if (overlaps(r, o)) return false;
    for (const Segment& s : leaders)
      if (crosses(s, r)) return false;
    return true;
  };
  // The label of request i at (left, baseline), when it and the leader line it needs are free.
  const auto tryPlace = [&](size_t i, double left, double baseline) {
    const LabelRequest& q = requests[i];
    const PageRect r = rectOf(q, left, baseline);
    if (!isFree(r)) return false;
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
      // The line must not run through another label; over a marker of a crowded place it may pass.
      for (const PageRect& o : taken)
        if (crosses(s, o)) return false;
      p.leader = true;
      p.x1 = s.x1;
      p.y1 = s.y1;
      p.x2 = s.x2;
      p.y2 = s.y2;
    }
    placed[i] = p;
    taken.push_back(r);
    if (p.leader) leaders.push_back({p.x1, p.y1, p.x2, p.y2});
    return true;
  };
  // Places round the anchor, ring by ring out to `reach`, right of it first.
  const auto tryRings = [&](size_t i, double from, double reach) {
    const LabelRequest& q = requests[i];
    const double height = q.above + q.below;
    for (double ring = from; ring <= reach; ring += kRingStep) {
      for (int d = 0; d < kDirections; ++d) {
        // The label's side nearest the anchor lies `ring` away.
        const double angle = 2 * 3.14159265358979323846 * d / kDirections;
        const double dx = std::cos(angle) * ring, dy = std::sin(angle) * ring;
        const double left = dx > 0.3 * ring ? q.anchorX + dx : dx < -0.3 * ring ? q.anchorX + dx - q.width
                                                                                 : q.anchorX + dx - q.width / 2;
        const double top = dy > 0.3 * ring ? q.anchorY + dy : dy < -0.3 * ring ? q.anchorY + dy - height
                                                                                : q.anchorY + dy - height / 2;
        if (tryPlace(i, left, top + q.above)) return true;
      }
    }
    return false;
  };

  // First every label beside its anchor where there is room: a marker with others close by is in a
  // crowded place, where a name beside one marker leaves no way out for the others' leader lines.
  std::vector<size_t> crowded;
  for (size_t i = 0; i < requests.size(); ++i) {
    const LabelRequest& q = requests[i];
    const bool near = q.anchorRadius > 0 && std::any_of(requests.begin(), requests.end(), [&](const LabelRequest& o) {
                        return &o != &q && o.anchorRadius > 0 && std::fabs(o.anchorX - q.anchorX) < kCrowdedWidth &&
                               std::fabs(o.anchorY - q.anchorY) < kCrowdedHeight;
                      });
    if (near) {
      crowded.push_back(i);
      continue;
    }
    bool done = false;
    for (size_t k = 0; k < q.preferredLefts.size() && !done; ++k) done = tryPlace(i, q.preferredLefts[k], q.preferredBaselines[k]);
    if (!done) done = tryRings(i, kRingStep, kRingStep);
    if (!done) crowded.push_back(i);
  }
  // The others of a crowded place in a column beside it, on its east or west side by where their
  // anchors lie, in the order of their anchors from north to south, so that their leader lines run
  // side by side instead of across each other.
  if (!crowded.empty()) {
    double meanX = 0;
    for (const size_t i : crowded) meanX += requests[i].anchorX;
    meanX /= static_cast<double>(crowded.size());
    for (const bool east : {true, false}) {
      std::vector<size_t> side;
      double edge = east ? page.left : page.right;  // the column's inner edge: beyond every anchor of the side
      for (const size_t i : crowded) {
        if ((requests[i].anchorX >= meanX) != east) continue;
        side.push_back(i);
        edge = east ? std::max(edge, requests[i].anchorX) : std::min(edge, requests[i].anchorX);
      }
      std::sort(side.begin(), side.end(), [&](size_t a, size_t b) { return requests[a].anchorY < requests[b].anchorY; });
      double lowest = page.top;  // the bottom of the column's last label
      for (const size_t i : side) {
        const LabelRequest& q = requests[i];
        const double height = q.above + q.below;
        bool done = false;
        for (double out = kColumnGap; out <= kReach && !done; out += kRingStep) {
          const double left = east ? edge + out : edge - out - q.width;
          for (double top = std::max(q.anchorY - height / 2, lowest); top + height <= page.bottom && !done; top += 2) {
            done = tryPlace(i, left, top + q.above);
          }
        }
        // Far from the column's place: anywhere round the anchor.
        if (!done) done = tryRings(i, 2 * kRingStep, kReach);
        if (done) lowest = std::max(lowest, placed[i].baseline + q.below);
      }
    }
  }
  return placed;
}
