#include "polygon/cell_covers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// The covers come from Green's theorem in grid units (u eastwards, v southwards, one unit a cell).
// The area of a ring inside the cell [j, j+1] x [i, i+1] is, up to the ring's orientation, the
// integral of F(v) du along the stretches of the ring within the cell's column, where F is -1 at
// points north of the cell's row, v - i - 1 within it and 0 south of it. So a stretch of an edge
// within one column and row adds dx * (t - 1) to its own cell (t its mean depth into the row), -dx to
// every cell south of it in the column and nothing to the cells north of it. Kept as differences
// down each column, a stretch costs two additions, and one running sum down each column turns them
// into covers. The stretches of a closed ring add up to nothing in the cells the ring does not reach.

namespace {

struct GridPoint {
  double u, v;
};

// One piece at one offset of whole globes, summed over the grid cells of its bounding box.
struct Window {
  int32_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;  // 0-based, columns [c0, c1), rows [r0, r1)
  int32_t width() const { return c1 - c0; }
  // Differences down each column: row k (0 = r0) at k * width; one row more than the window, so the
  // last row's stretches have somewhere to put their end.
  std::vector<double> sums;
  // The cells an edge passes through (not merely along their sides): only their covers are fractions.
  // Every other cell lies wholly inside or wholly outside, and its sum, an integer but for rounding,
  // is taken as that integer.
  std::vector<uint8_t> crossed;
};

// Adds one stretch of an edge lying within column `column` (0-based in the window), from depth va to
// vb, that moves dx (signed, orientation folded in) along the column.
void addStretch(Window& w, int32_t column, double dx, double va, double vb) {
  const int32_t width = w.width();
  double* sums = w.sums.data() + column;
  const double lo = std::min(va, vb), hi = std::max(va, vb);
  uint8_t* crossed = w.crossed.data() + column;
  if (hi == lo) {
    // A stretch along a row: the row below takes all of it, the row it lies in nothing.
    if (lo < w.r0) {
      sums[0] -= dx;
    } else if (lo < w.r1) {
      const auto k = static_cast<int32_t>(std::floor(lo));
      const double t = lo - k;
      sums[size_t(k - w.r0) * width] += dx * (t - 1);
      sums[size_t(k - w.r0 + 1) * width] -= dx * t;
      // Along the cell's north side it cuts nothing off.
      if (t > 0) crossed[size_t(k - w.r0) * width] = 1;
    }
    return;
  }
  const double perDepth = dx / (hi - lo);
  // North of the window only its effect on every row below matters.
  if (lo < w.r0) sums[0] -= perDepth * (std::min(hi, double(w.r0)) - lo);
  const auto first = static_cast<int32_t>(std::floor(std::clamp(lo, double(w.r0), double(w.r1))));
  const auto last = static_cast<int32_t>(std::ceil(std::clamp(hi, double(w.r0), double(w.r1)))) - 1;
  for (int32_t k = first; k <= last; ++k) {
    const double y1 = std::max(lo, double(k)), y2 = std::min(hi, double(k + 1));
    if (y2 <= y1) continue;
    const double part = perDepth * (y2 - y1);
    const double t = (y1 + y2) / 2 - k;
    sums[size_t(k - w.r0) * width] += part * (t - 1);
    sums[size_t(k - w.r0 + 1) * width] -= part * t;
    crossed[size_t(k - w.r0) * width] = 1;
  }
}

// Marks the cells an edge along longitude `u` from depth `lo` to `hi` runs through, where it lies
// inside a column rather than on a column's side.
void markColumnCrossing(Window& w, double u, double lo, double hi) {
  const double column = std::floor(u);
  if (column == u || column < w.c0 || column >= w.c1 || !(hi > lo)) return;
  const auto first = static_cast<int32_t>(std::floor(std::clamp(lo, double(w.r0), double(w.r1))));
  const auto last = static_cast<int32_t>(std::ceil(std::clamp(hi, double(w.r0), double(w.r1)))) - 1;
  for (int32_t k = first; k <= last; ++k) {
    if (std::min(hi, double(k + 1)) > std::max(lo, double(k))) {
      w.crossed[size_t(k - w.r0) * w.width() + size_t(static_cast<int32_t>(column) - w.c0)] = 1;
    }
  }
}

// Adds a ring's edges, `sign` +1 for an outer ring and -1 for a hole, whatever way the ring runs.
void addRing(Window& w, const std::vector<GridPoint>& p, double sign) {
  const size_t n = p.size();
  if (n < 3) return;
  double twice = 0;
  for (size_t i = 1; i + 1 < n; ++i) {
    twice += (p[i].u - p[0].u) * (p[i + 1].v - p[0].v) - (p[i + 1].u - p[0].u) * (p[i].v - p[0].v);
  }
  if (twice == 0) return;
  // With v running southwards, a ring of positive signed area gives minus its area.
  const double factor = twice > 0 ? -sign : sign;
  for (size_t i = 0; i < n; ++i) {
    const GridPoint& from = p[i];
    const GridPoint& to = p[i + 1 == n ? 0 : i + 1];
    if (from.u == to.u) {
      // Along a column no area on either side changes; but inside a column, not on its side, it cuts
      // the cells it runs through.
      markColumnCrossing(w, from.u, std::min(from.v, to.v), std::max(from.v, to.v));
      continue;
    }
    const bool eastwards = to.u > from.u;
    const GridPoint& a = eastwards ? from : to;
    const GridPoint& b = eastwards ? to : from;
    const double weight = eastwards ? factor : -factor;
    const double slope = (b.v - a.v) / (b.u - a.u);
    // Every stretch ends where the next begins, both computed alike, so none is lost or counted
    // twice between columns.
    auto depthAt = [&](double u) { return u == a.u ? a.v : u == b.u ? b.v : a.v + (u - a.u) * slope; };
    const auto first = static_cast<int32_t>(std::floor(std::clamp(a.u, double(w.c0), double(w.c1))));
    const auto last = static_cast<int32_t>(std::ceil(std::clamp(b.u, double(w.c0), double(w.c1)))) - 1;
    for (int32_t j = first; j <= last; ++j) {
      const double u1 = std::max(a.u, double(j)), u2 = std::min(b.u, double(j + 1));
      if (u2 <= u1) continue;
      addStretch(w, j - w.c0, (u2 - u1) * weight, depthAt(u1), depthAt(u2));
    }
  }
}

void toGrid(const Ring& ring, const CoverGrid& grid, double shift, std::vector<GridPoint>& out) {
  out.clear();
  for (const LonLat& p : ring.points) {
    out.push_back({(p.lon + shift - grid.west) / grid.dLon, (grid.north - p.lat) / grid.dLat});
  }
}

int32_t clampedIndex(double x, int32_t limit) { return static_cast<int32_t>(std::clamp(x, 0.0, double(limit))); }

// Adds the covers of one piece shifted by `shift` degrees of longitude; false when it misses the grid.
bool addPiece(const Polygon& piece, const CoverGrid& grid, double shift, Window& w, std::vector<GridPoint>& scratch,
              std::vector<CellCover>& out) {
  double uMin = INFINITY, uMax = -INFINITY, vMin = INFINITY, vMax = -INFINITY;
  bool finite = true;
  auto extend = [&](const Ring& ring) {
    for (const LonLat& p : ring.points) {
      const double u = (p.lon + shift - grid.west) / grid.dLon, v = (grid.north - p.lat) / grid.dLat;
      finite = finite && std::isfinite(u) && std::isfinite(v);
      uMin = std::min(uMin, u);
      uMax = std::max(uMax, u);
      vMin = std::min(vMin, v);
      vMax = std::max(vMax, v);
    }
  };
  extend(piece.outer);
  for (const Ring& hole : piece.holes) extend(hole);
  if (!finite) return false;
  w.c0 = clampedIndex(std::floor(uMin), grid.columns);
  w.c1 = clampedIndex(std::ceil(uMax), grid.columns);
  w.r0 = clampedIndex(std::floor(vMin), grid.rows);
  w.r1 = clampedIndex(std::ceil(vMax), grid.rows);
  if (w.c0 >= w.c1 || w.r0 >= w.r1) return false;
  w.sums.assign(size_t(w.r1 - w.r0 + 1) * w.width(), 0.0);
  w.crossed.assign(size_t(w.r1 - w.r0 + 1) * w.width(), 0);

  toGrid(piece.outer, grid, shift, scratch);
  addRing(w, scratch, 1);
  for (const Ring& hole : piece.holes) {
    toGrid(hole, grid, shift, scratch);
    addRing(w, scratch, -1);
  }

  const int32_t width = w.width();
  const size_t before = out.size();
  double* sums = w.sums.data();
  for (int32_t k = 0; k < w.r1 - w.r0; ++k) {
    double* row = sums + size_t(k) * width;
    if (k > 0) {
      const double* above = row - width;
      for (int32_t c = 0; c < width; ++c) row[c] += above[c];
    }
    const uint8_t* crossed = w.crossed.data() + size_t(k) * width;
    for (int32_t c = 0; c < width; ++c) {
      // A cell crossed only at a corner keeps its whole cover: a share short of 1 by less than what is
      // dropped near 0 is rounding (an edge through the corner of a cell computed a hair inside it).
      const double cover = !crossed[c]                ? std::clamp(std::round(row[c]), 0.0, 1.0)
                           : row[c] > 1.0 - kMinCover ? 1.0
                                                      : row[c];
      if (cover > kMinCover) out.push_back({w.r0 + k + 1, w.c0 + c + 1, cover});
    }
  }
  return out.size() > before;
}

}  // namespace

std::vector<CellCover> cellCovers(const Shape& shape, const CoverGrid& grid) {
  std::vector<CellCover> out;
  if (grid.columns <= 0 || grid.rows <= 0 || !(grid.dLon > 0) || !(grid.dLat > 0)) return out;
  const double gridEast = grid.west + grid.columns * grid.dLon;
  Window window;
  std::vector<GridPoint> scratch;
  int parts = 0;
  for (const Polygon& piece : shape.pieces) {
    if (piece.outer.points.empty()) continue;
    double lo = INFINITY, hi = -INFINITY;
    for (const LonLat& p : piece.outer.points) {
      lo = std::min(lo, p.lon);
      hi = std::max(hi, p.lon);
    }
    // Longitudes this far out are no place on the globe (checkShape refuses them).
    if (!(std::abs(lo) <= 1e6 && std::abs(hi) <= 1e6)) continue;
    // The piece at every whole number of globes east or west that reaches into the grid: a piece
    // given as 170 .. 190 lands both at the grid's east end and, 360 degrees on, at its west end.
    const auto firstTurn = static_cast<int64_t>(std::floor((grid.west - hi) / 360));
    const auto lastTurn = static_cast<int64_t>(std::ceil((gridEast - lo) / 360));
    for (int64_t turn = firstTurn; turn <= lastTurn; ++turn) {
      const double shift = 360.0 * static_cast<double>(turn);
      if (lo + shift >= gridEast || hi + shift <= grid.west) continue;
      if (addPiece(piece, grid, shift, window, scratch, out)) ++parts;
    }
  }
  if (parts > 1) {
    // Pieces that share cells (the two sides of a cell cut by the 180-degree meridian, or of any
    // line a region was cut along) add up in them.
    std::sort(out.begin(), out.end(), [](const CellCover& a, const CellCover& b) {
      return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    size_t kept = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      if (kept > 0 && out[kept - 1].row == out[i].row && out[kept - 1].column == out[i].column) {
        out[kept - 1].cover = std::min(out[kept - 1].cover + out[i].cover, 1.0);
      } else {
        out[kept++] = out[i];
      }
    }
    out.resize(kept);
  }
  return out;
}
