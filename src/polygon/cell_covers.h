// Which grid cells a shape covers, and how much of each: the exact share of the cell's rectangle that
// lies inside the shape, in plain longitude-latitude degrees (planar, not spherical).
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "polygon/shape.h"

// `columns` x `rows` cells: column 1's west edge at `west`, each `dLon` wide eastwards; row 1's north
// edge at `north`, each `dLat` high southwards. Longitudes are taken round the globe, so a grid of
// 0 .. 360 and one of -180 .. 180 see the same shape in the same place, and a regional grid only the
// cells it holds. Both steps must be positive and the grid no wider than 360 degrees.
struct CoverGrid {
  int32_t columns = 0, rows = 0;
  double west = 0, dLon = 0, north = 0, dLat = 0;
};

// The whole globe in square cells of `step` degrees from -180 and 90 (0.5: 720 x 360 cells).
inline CoverGrid globeGrid(double step) {
  return {static_cast<int32_t>(std::lround(360 / step)),
          static_cast<int32_t>(std::lround(180 / step)),
          -180,
          step,
          90,
          step};
}

struct CellCover {
  int32_t row = 0, column = 0;  // 1-based
  double cover = 0;             // in (0, 1]
};

// Overlaps of at most this share of a cell are what is left of rounding when the edges' shares are
// added up (an edge contributes to every cell south of it in its column, and far from the shape those
// contributions cancel to about 1e-16 per edge); a true overlap this small is under a square metre of
// a half-degree cell.
inline constexpr double kMinCover = 1e-10;

// Every cell the shape overlaps with a positive area, rows north to south and within a row columns
// west to east, with the share of the cell inside the shape: holes subtract, pieces add and the sum is
// capped at 1. A cell no edge of the shape passes through lies wholly inside (cover exactly 1) or
// wholly outside. A cell the shape only touches along an edge or at a corner is not among them. The
// shape should have passed checkShape; a shape that did not still gives covers within (0, 1].
//
// Time: each ring's edges are cut once at the grid lines they cross, and each piece's covers are then
// summed over the cells of its bounding box, so a ring costs its corners plus the cells it spans,
// never the two multiplied. All 46 AR6 regions on the half-degree globe: 2.4 ms (bench/polygon_bench).
std::vector<CellCover> cellCovers(const Shape& shape, const CoverGrid& grid);
