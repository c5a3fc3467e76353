#include "picture/label_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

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

// Rectangles and segments filed by the squares of the page they touch, so that a look for what lies
// at a place reads only what is near it: with hundreds of markers a look at everything for every
// place tried took a second for the overview alone, this takes a few milliseconds.
class PageIndex {
 public:
  explicit PageIndex(const PageRect& page)
      : left_(page.left),
        top_(page.top),
        columns_(span(page.right - page.left)),
        rows_(span(page.bottom - page.top)),
        rectsAt_(static_cast<size_t>(columns_ * rows_)),
        segmentsAt_(static_cast<size_t>(columns_ * rows_)) {}

  void add(const PageRect& r) {
    rects_.push_back(r);
    forSquares(r, [&](size_t at) {
      rectsAt_[at].push_back(rects_.size() - 1);
      return false;
    });
  }
  void add(const Segment& s) {
    segments_.push_back(s);
    forSquares(boundsOf(s), [&](size_t at) {
      segmentsAt_[at].push_back(segments_.size() - 1);
      return false;
    });
  }
  bool overlapsRect(const PageRect& r) const {
    return forSquares(r, [&](size_t at) {
      for (const size_t k : rectsAt_[at])
        if (overlaps(r, rects_[k])) return true;
      return false;
    });
  }
  bool crossedBySegment(const PageRect& r) const {
    return forSquares(r, [&](size_t at) {
      for (const size_t k : segmentsAt_[at])
        if (crosses(segments_[k], r)) return true;
      return false;
    });
  }
  bool segmentCrossesRect(const Segment& s) const {
    return forSquares(boundsOf(s), [&](size_t at) {
      for (const size_t k : rectsAt_[at])
        if (crosses(s, rects_[k])) return true;
      return false;
    });
  }

 private:
  static constexpr double kSquare = 32;
  static int span(double length) { return std::max(1, static_cast<int>(std::ceil(length / kSquare))); }
  static PageRect boundsOf(const Segment& s) {
    return {std::min(s.x1, s.x2), std::min(s.y1, s.y2), std::max(s.x1, s.x2), std::max(s.y1, s.y2)};
  }
  // Calls `visit` for every square `r` touches until it returns true; whether one did.
  template <typename Visit>
  bool forSquares(const PageRect& r, Visit visit) const {
    const auto clampTo = [](double v, int n) {
      return std::clamp(static_cast<int>(std::floor(v / kSquare)), 0, n - 1);
    };
    const int x0 = clampTo(r.left - left_, columns_), x1 = clampTo(r.right - left_, columns_);
    const int y0 = clampTo(r.top - top_, rows_), y1 = clampTo(r.bottom - top_, rows_);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (visit(static_cast<size_t>(y * columns_ + x))) return true;
    return false;
  }

  double left_, top_;
  int columns_, rows_;
  std::vector<PageRect> rects_;
  std::vector<Segment> segments_;
  std::vector<std::vector<size_t>> rectsAt_, segmentsAt_;
};

// A label this close to its anchor needs no leader line: it is plainly the anchor's.
constexpr double kBesideDistance = 9;
// Rings of places round the anchor, this far apart, out to the reach.
constexpr double kRingStep = 8;
constexpr double kReach = 320;
constexpr int kDirections = 24;
// A column of labels from a crowded place starts this far beyond its outermost anchor.
constexpr double kColumnGap = 16;
// The places tried for all names of a map at most. 500 markers scattered over the globe take 30 ms
// so (87 names placed); four times as many tries took 0.14 s for 60 names more, trying in vain
// round markers without room for most of the time.
constexpr int64_t kMaxTries = 100000;
// Markers this close to another (across, down) are in a crowded place.
constexpr double kCrowdedWidth = 40;
constexpr double kCrowdedHeight = 16;

}  // namespace

std::vector<PlacedLabel> placeLabels(const std::vector<LabelRequest>& requests, const std::vector<PageRect>& obstacles,
                                     const PageRect& page) {
  std::vector<PlacedLabel> placed(requests.size());
  PageIndex blocked(page);  // obstacles
  PageIndex taken(page);    // labels placed so far, and their leader lines
  for (const PageRect& o : obstacles) blocked.add(o);
  const auto rectOf = [](const LabelRequest& q, double left, double baseline) {
    return PageRect{left, baseline - q.above, left + q.width, baseline + q.below};
  };
  const auto isFree = [&](const PageRect& r) {
    return inside(r, page) && !blocked.overlapsRect(r) && !taken.overlapsRect(r) && !taken.crossedBySegment(r);
  };
  // The label of request i at (left, baseline), when it and the leader line it needs are free. The
  // places tried are counted: a map crowded beyond any room gives up instead of trying every place
  // for every one of thousands of names.
  int64_t triesLeft = kMaxTries;
  const auto tryPlace = [&](size_t i, double left, double baseline) {
    if (--triesLeft < 0) return false;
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
      if (taken.segmentCrossesRect(s)) return false;
      p.leader = true;
      p.x1 = s.x1;
      p.y1 = s.y1;
      p.x2 = s.x2;
      p.y2 = s.y2;
    }
    placed[i] = p;
    taken.add(r);
    if (p.leader) taken.add(Segment{p.x1, p.y1, p.x2, p.y2});
    return true;
  };
  std::pair<double, double> directions[kDirections];
  for (int d = 0; d < kDirections; ++d) {
    const double angle = 2 * 3.14159265358979323846 * d / kDirections;
    directions[d] = {std::cos(angle), std::sin(angle)};
  }
  // Places round the anchor, ring by ring out to `reach`, right of it first.
  const auto tryRings = [&](size_t i, double from, double reach) {
    const LabelRequest& q = requests[i];
    const double height = q.above + q.below;
    for (double ring = from; ring <= reach; ring += kRingStep) {
      for (int d = 0; d < kDirections; ++d) {
        // The label's side nearest the anchor lies `ring` away.
        const double dx = directions[d].first * ring, dy = directions[d].second * ring;
        const double left = dx > 0.3 * ring    ? q.anchorX + dx
                            : dx < -0.3 * ring ? q.anchorX + dx - q.width
                                               : q.anchorX + dx - q.width / 2;
        const double top = dy > 0.3 * ring    ? q.anchorY + dy
                           : dy < -0.3 * ring ? q.anchorY + dy - height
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
    for (size_t k = 0; k < q.preferredLefts.size() && !done; ++k)
      done = tryPlace(i, q.preferredLefts[k], q.preferredBaselines[k]);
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
      std::sort(side.begin(), side.end(),
                [&](size_t a, size_t b) { return requests[a].anchorY < requests[b].anchorY; });
      double lowest = page.top;  // the bottom of the column's last label
      for (const size_t i : side) {
        const LabelRequest& q = requests[i];
        const double height = q.above + q.below;
        bool done = false;
        for (double out = kColumnGap; out <= kReach && !done; out += 2 * kRingStep) {
          const double left = east ? edge + out : edge - out - q.width;
          if (left < page.left || left + q.width > page.right) break;  // further out is off the page too
          for (double top = std::max(q.anchorY - height / 2, lowest); top + height <= page.bottom && !done; top += 3) {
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
