// The share of each grid cell a shape covers, against figures worked out by hand and against a cell
// by cell clipping of the shape to each cell's rectangle.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "polygon/cell_covers.h"
#include "polygon/geojson.h"
#include "polygon/shape.h"
#include "support/polygon_rings.h"

namespace {

using Covers = std::map<std::pair<int32_t, int32_t>, double>;  // (row, column) -> cover

// Keys the covers by (row, column) for lookup; a cell listed twice keeps its last cover.
Covers coverMap(const std::vector<CellCover>& cells) {
  Covers out;
  for (const CellCover& c : cells) out[{c.row, c.column}] = c.cover;
  return out;
}

// Builds a shape from pieces given as braced polygons, so that cases can be written inline.
Shape shapeOf(std::initializer_list<Polygon> pieces) { return Shape{pieces}; }

// The signed area of the part of a ring inside a rectangle: the ring clipped to each side of the
// rectangle in turn (a clip against a convex window keeps the area of a ring of any shape).
double clippedArea(const std::vector<LonLat>& ring, double west, double east, double south, double north) {
  std::vector<LonLat> points = ring, next;
  // One pass of Sutherland–Hodgman clipping: each corner on the inside of the line is kept, and
  // the crossing point is added wherever an edge changes side. Each later pass works on the
  // previous pass's output.
  auto clip = [&](auto inside, auto cross) {
    next.clear();
    for (size_t i = 0; i < points.size(); ++i) {
      const LonLat a = points[i], b = points[(i + 1) % points.size()];
      if (inside(a)) next.push_back(a);
      if (inside(a) != inside(b)) next.push_back(cross(a, b));
    }
    points.swap(next);
  };
  auto atLon = [](double x) {
    // Linear interpolation to the vertical line at x. It is only called when a and b lie on
    // opposite sides of x, so b.lon never equals a.lon here; atLat relies on the same rule for
    // latitudes.
    return [x](LonLat a, LonLat b) { return LonLat{x, a.lat + (x - a.lon) * (b.lat - a.lat) / (b.lon - a.lon)}; };
  };
  auto atLat = [](double y) {
    return [y](LonLat a, LonLat b) { return LonLat{a.lon + (y - a.lat) * (b.lon - a.lon) / (b.lat - a.lat), y}; };
  };
  clip([&](LonLat p) { return p.lon >= west; }, atLon(west));
  clip([&](LonLat p) { return p.lon <= east; }, atLon(east));
  clip([&](LonLat p) { return p.lat >= south; }, atLat(south));
  clip([&](LonLat p) { return p.lat <= north; }, atLat(north));
  // The shoelace sum gives twice the signed area, and its sign follows the ring's direction. The
  // caller therefore takes the absolute value.
  double twice = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const LonLat a = points[i], b = points[(i + 1) % points.size()];
    twice += a.lon * b.lat - b.lon * a.lat;
  }
  return twice / 2;
}

// Covers of a shape lying within the grid's longitudes, cell by cell.
Covers clippedCovers(const Shape& shape, const CoverGrid& grid) {
  Covers out;
  // Rows count from 1 at grid.north going south, and columns from 1 at grid.west going east, as
  // cellCovers numbers them. For example, on the half-degree globe row 1 spans latitudes 90 ..
  // 89.5.
  for (int32_t row = 1; row <= grid.rows; ++row) {
    const double north = grid.north - (row - 1) * grid.dLat, south = north - grid.dLat;
    for (int32_t column = 1; column <= grid.columns; ++column) {
      const double west = grid.west + (column - 1) * grid.dLon, east = west + grid.dLon;
      double area = 0;
      for (const Polygon& piece : shape.pieces) {
        // Pieces add up and holes subtract, so overlapping pieces can exceed a whole cell; the cap
        // at 1 matches what cellCovers is expected to do.
        area += std::abs(clippedArea(piece.outer.points, west, east, south, north));
        for (const Ring& hole : piece.holes) area -= std::abs(clippedArea(hole.points, west, east, south, north));
      }
      const double cover = std::min(area / (grid.dLon * grid.dLat), 1.0);
      // Cells covered by no more than a rounding are left out, because cellCovers is expected to
      // list only the cells a shape actually reaches.
      if (cover > 1e-12) out[{row, column}] = cover;
    }
  }
  return out;
}

// Compares both ways: covers that differ, cells missing from actual, and cells in actual that
// expected lacks. It stops at the first missing or extra cell so that a wrong shape gives one
// failure rather than thousands.
void expectSameCovers(const Covers& expected, const Covers& actual, double tolerance, const std::string& what) {
  for (const auto& [cell, cover] : expected) {
    const auto found = actual.find(cell);
    if (found == actual.end()) {
      ADD_FAILURE() << what << ": cell row " << cell.first << " column " << cell.second << " (cover " << cover
                    << ") missing";
      return;
    }
    EXPECT_NEAR(found->second, cover, tolerance) << what << ": row " << cell.first << " column " << cell.second;
  }
  for (const auto& [cell, cover] : actual) {
    if (!expected.count(cell)) {
      ADD_FAILURE() << what << ": cell row " << cell.first << " column " << cell.second << " (cover " << cover
                    << ") should not be there";
      return;
    }
  }
}

// Sums cover times cell size, in square degrees, to compare with shapeArea.
double coveredArea(const std::vector<CellCover>& cells, const CoverGrid& grid) {
  double area = 0;
  for (const CellCover& c : cells) area += c.cover * grid.dLon * grid.dLat;
  return area;
}

// The 0.5-degree globe's row and column of the cell whose north-west corner is (lon, lat).
std::pair<int32_t, int32_t> halfDegreeCell(double lon, double lat) {
  // For example, (179.5, 10) gives row 80 / 0.5 + 1 = 161 and column 359.5 / 0.5 + 1 = 720, while
  // (-180, 10) gives column 1 of the same row.
  return {static_cast<int32_t>(std::lround((90 - lat) / 0.5)) + 1,
          static_cast<int32_t>(std::lround((lon + 180) / 0.5)) + 1};
}

const CoverGrid kHalf = globeGrid(0.5);

// Each case lists every cell the shape reaches by its north-west corner and its cover, so any cell
// not listed must be absent. Shapes whose edges lie on cell lines test that cells merely touched
// are left out.
TEST(CellCovers, FiguresWorkedOutByHand) {
  struct Case {
    const char* what;
    Shape shape;
    CoverGrid grid;
    // (north-west corner of a cell, cover); every other cell is absent
    std::vector<std::pair<LonLat, double>> cells;
  };
  const Shape square = shapeOf({{ring({{10, 45}, {11, 45}, {11, 46}, {10, 46}}), {}}});
  const std::vector<Case> cases = {
      {"a square on cell edges, the touching neighbours absent",
       square,
       kHalf,
       {{{10, 46}, 1}, {{10.5, 46}, 1}, {{10, 45.5}, 1}, {{10.5, 45.5}, 1}}},
      {"the same square running the other way",
       shapeOf({{ring({{10, 45}, {10, 46}, {11, 46}, {11, 45}}), {}}}),
       kHalf,
       {{{10, 46}, 1}, {{10.5, 46}, 1}, {{10, 45.5}, 1}, {{10.5, 45.5}, 1}}},
      {"a strip half a cell high",
       shapeOf({{ring({{10, 45}, {11.5, 45}, {11.5, 45.25}, {10, 45.25}}), {}}}),
       kHalf,
       {{{10, 45.5}, 0.5}, {{10.5, 45.5}, 0.5}, {{11, 45.5}, 0.5}}},
      {"a strip a quarter cell wide across two rows",
       shapeOf({{ring({{10.25, 45}, {10.375, 45}, {10.375, 46}, {10.25, 46}}), {}}}),
       kHalf,
       {{{10, 46}, 0.25}, {{10, 45.5}, 0.25}}},
      {"a triangle halving a cell along its diagonal",
       shapeOf({{ring({{10, 45}, {10.5, 45}, {10, 45.5}}), {}}}),
       kHalf,
       {{{10, 45.5}, 0.5}}},
      {"a region far smaller than a cell",
       shapeOf({{ring({{10.2, 45.1}, {10.3, 45.1}, {10.3, 45.2}, {10.2, 45.2}}), {}}}),
       kHalf,
       {{{10, 45.5}, 0.04}}},
      {"a small square on a cell corner, a quarter in each of four cells",
       shapeOf({{ring({{9.9, 44.9}, {10.1, 44.9}, {10.1, 45.1}, {9.9, 45.1}}), {}}}),
       kHalf,
       {{{9.5, 45.5}, 0.04}, {{10, 45.5}, 0.04}, {{9.5, 45}, 0.04}, {{10, 45}, 0.04}}},
      {"a hole taking the middle cell of nine",
       shapeOf({{ring({{0, 0}, {3, 0}, {3, 3}, {0, 3}}), {ring({{1, 1}, {1, 2}, {2, 2}, {2, 1}})}}}),
       globeGrid(1),
       {{{0, 3}, 1}, {{1, 3}, 1}, {{2, 3}, 1}, {{0, 2}, 1}, {{2, 2}, 1}, {{0, 1}, 1}, {{1, 1}, 1}, {{2, 1}, 1}}},
      {"a hole taking a quarter of one cell",
       shapeOf({{ring({{0, 0}, {1, 0}, {1, 1}, {0, 1}}),
                 {ring({{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}})}}}),
       globeGrid(1),
       {{{0, 1}, 0.75}}},
      {"two pieces meeting inside a cell add up to it",
       shapeOf({{ring({{10, 45}, {10.2, 45}, {10.2, 45.5}, {10, 45.5}}), {}},
                {ring({{10.2, 45}, {10.5, 45}, {10.5, 45.5}, {10.2, 45.5}}), {}}}),
       kHalf,
       {{{10, 45.5}, 1}}},
      {"overlapping pieces are capped at a whole cell",
       shapeOf({{ring({{10, 45}, {10.5, 45}, {10.5, 45.5}, {10, 45.5}}), {}},
                {ring({{10, 45}, {10.5, 45}, {10.5, 45.5}, {10, 45.5}}), {}}}),
       kHalf,
       {{{10, 45.5}, 1}}},
      {"2.5-degree cells",
       shapeOf({{ring({{0, 0}, {5, 0}, {5, 1.25}, {0, 1.25}}), {}}}),
       globeGrid(2.5),
       {{{0, 2.5}, 0.5}, {{2.5, 2.5}, 0.5}}},
      {"quarter-degree cells",
       shapeOf({{ring({{0, 0}, {0.25, 0}, {0.25, 0.5}, {0, 0.5}}), {}}}),
       globeGrid(0.25),
       {{{0, 0.5}, 1}, {{0, 0.25}, 1}}},
      {"a regional grid keeps only its own cells",
       shapeOf({{ring({{99, 10}, {101, 10}, {101, 11}, {99, 11}}), {}}}),
       CoverGrid{100, 40, 100, 0.5, 30, 0.5},
       {{{100, 11}, 1}, {{100.5, 11}, 1}, {{100, 10.5}, 1}, {{100.5, 10.5}, 1}}},
  };
  for (const Case& c : cases) {
    Covers expected;
    for (const auto& [corner, cover] : c.cells) {
      // Turns a north-west corner into a row and column on the case's own grid, the same way
      // halfDegreeCell does but from that grid's north and west.
      expected[{static_cast<int32_t>(std::lround((c.grid.north - corner.lat) / c.grid.dLat)) + 1,
                static_cast<int32_t>(std::lround((corner.lon - c.grid.west) / c.grid.dLon)) + 1}] = cover;
    }
    // The hand figures are exact, so only a rounding-sized difference is allowed.
    expectSameCovers(expected, coverMap(cellCovers(c.shape, c.grid)), 1e-12, c.what);
  }
}

TEST(CellCovers, RowsNorthToSouthAndColumnsWestToEast) {
  // Pieces on both sides of the globe, given east first: the answer is still in grid order.
  const Shape shape = shapeOf({{ring({{170, -10}, {175.3, -10}, {175.3, 10.7}, {170, 10.7}}), {}},
                               {ring({{-175, -3}, {-160, 4}, {-172, 12}}), {}}});
  const std::vector<CellCover> cells = cellCovers(shape, kHalf);
  ASSERT_FALSE(cells.empty());
  for (size_t i = 1; i < cells.size(); ++i) {
    const bool ordered =
        cells[i - 1].row < cells[i].row || (cells[i - 1].row == cells[i].row && cells[i - 1].column < cells[i].column);
    ASSERT_TRUE(ordered) << "cell " << i;
  }
  // Every listed cell has a cover above 0 and no more than 1.
  for (const CellCover& c : cells) ASSERT_TRUE(c.cover > 0 && c.cover <= 1);
}

TEST(CellCovers, TriangleCoversAddUpToItsArea) {
  const Shape triangle = shapeOf({{ring({{-3.3, 40.1}, {6.85, 43.2}, {1.2, 51.77}}), {}}});
  const std::vector<CellCover> cells = cellCovers(triangle, kHalf);
  // Half of |cross product of two sides|, worked out apart from the code under test.
  const double area = std::abs((6.85 + 3.3) * (51.77 - 40.1) - (1.2 + 3.3) * (43.2 - 40.1)) / 2;
  // The triangle is compared both as a whole, by area, and cell by cell on a regional grid that
  // spans lon -5 .. 15 and lat 53 .. 38.
  EXPECT_NEAR(coveredArea(cells, kHalf), area, 1e-9);
  const CoverGrid region{40, 30, -5, 0.5, 53, 0.5};
  expectSameCovers(clippedCovers(triangle, region), coverMap(cellCovers(triangle, region)), 1e-9, "triangle");
}

// A polygon of random corners round a centre, each at its own angle: never crossing itself.
Shape randomStar(std::mt19937& random, double centreLon, double centreLat, double radius, int corners) {
  std::uniform_real_distribution<double> unit(0, 1);
  Ring outer;
  for (int i = 0; i < corners; ++i) {
    // Corner i takes an angle in the first 0.8 of its own sector of 2π / corners, so the angles
    // rise strictly. Its radius is 0.2 .. 1 times radius, never zero, so the ring goes round the
    // centre once without crossing.
    const double angle = (i + 0.8 * unit(random)) * 2 * M_PI / corners;
    const double r = radius * (0.2 + 0.8 * unit(random));
    outer.points.push_back({centreLon + r * std::cos(angle), centreLat + r * std::sin(angle)});
  }
  return Shape{{Polygon{outer, {}}}};
}

TEST(CellCovers, RandomPolygonsAgreeWithClippingEveryCell) {
  // A fixed seed makes every run draw the same polygons.
  std::mt19937 random(20240601);
  std::uniform_real_distribution<double> unit(0, 1);
  // The three grids are used in turn by round, with half-degree, 2.5-degree and quarter-degree
  // cells; the 2.5-degree grid starts at lon -0.5, off the whole-degree lines.
  const CoverGrid grids[] = {CoverGrid{24, 24, 0, 0.5, 12, 0.5}, CoverGrid{6, 6, -0.5, 2.5, 14.5, 2.5},
                             CoverGrid{48, 48, 0, 0.25, 12, 0.25}};
  for (int round = 0; round < 60; ++round) {
    const CoverGrid& grid = grids[round % 3];
    // Between 3 and 42 corners.
    const int corners = 3 + static_cast<int>(unit(random) * 40);
    const Shape shape = randomStar(random, 6 + 2 * unit(random), 6 + 2 * unit(random), 0.1 + 4 * unit(random), corners);
    const std::vector<CellCover> cells = cellCovers(shape, grid);
    const std::string what = "round " + std::to_string(round);
    EXPECT_NEAR(coveredArea(cells, grid), shapeArea(shape), 1e-9) << what;
    expectSameCovers(clippedCovers(shape, grid), coverMap(cells), 1e-9, what);
  }
}

TEST(CellCovers, ManyCornersAddUpToTheArea) {
  // A country-sized ring of 20,000 corners on the half-degree globe.
  std::mt19937 random(7);
  const Shape shape = randomStar(random, 20.3, 48.1, 6, 20000);
  // With 20,000 corners the tolerance scales with the area, since rounding grows with the number
  // of edges.
  EXPECT_NEAR(coveredArea(cellCovers(shape, kHalf), kHalf), shapeArea(shape), 1e-9 * shapeArea(shape));
}

TEST(CellCovers, AcrossTheMeridianEveryWayGivesTheSameCells) {
  // One quadrilateral across 180 degrees; its edges cross the meridian at 15 and -4.
  const Shape pastEast = shapeOf({{ring({{170, 10}, {190, 20}, {188, -6}, {172, -2}}), {}}});
  const Shape pastWest = shapeOf({{ring({{-190, 10}, {-170, 20}, {-172, -6}, {-188, -2}}), {}}});
  const Shape pieces = shapeOf({{ring({{170, 10}, {180, 15}, {180, -4}, {172, -2}}), {}},
                                {ring({{-180, 15}, {-170, 20}, {-172, -6}, {-180, -4}}), {}}});
  std::vector<GeoJsonFeature> features;
  std::string error;
  ASSERT_TRUE(readGeoJson(R"({"type": "Feature", "properties": {"name": "cut"}, "geometry": {
      "type": "MultiPolygon", "coordinates": [
        [[[170, 10], [180, 15], [180, -4], [172, -2], [170, 10]]],
        [[[-180, 15], [-170, 20], [-172, -6], [-180, -4], [-180, 15]]]]}})",
                          "name", features, error))
      << error;
  const Shape& cut = features.at(0).shape;

  // All four ways of writing the region have this same area, so it serves as the reference for
  // each grid.
  const double area = shapeArea(pastEast);
  for (const CoverGrid& grid :
       {kHalf, CoverGrid{720, 360, 0, 0.5, 90, 0.5}, CoverGrid{80, 80, 160, 0.5, 30, 0.5}, globeGrid(2.5)}) {
    const Covers expected = coverMap(cellCovers(pastEast, grid));
    EXPECT_NEAR(coveredArea(cellCovers(pastEast, grid), grid), area, 1e-9);
    expectSameCovers(expected, coverMap(cellCovers(pastWest, grid)), 1e-12, "given past -180");
    expectSameCovers(expected, coverMap(cellCovers(pieces, grid)), 1e-12, "pieces on either side");
    expectSameCovers(expected, coverMap(cellCovers(cut, grid)), 1e-12, "cut at the meridian in GeoJSON");
  }
  // On the -180 .. 180 globe the region lies at both ends of every row it reaches.
  const Covers covers = coverMap(cellCovers(pastEast, kHalf));
  // Row 161 (lat 10 .. 9.5) should hold both column 720 and column 1 but not the middle of the
  // globe.
  EXPECT_TRUE(covers.count(halfDegreeCell(179.5, 10)));
  EXPECT_TRUE(covers.count(halfDegreeCell(-180, 10)));
  EXPECT_FALSE(covers.count(halfDegreeCell(0, 10)));
}

TEST(CellCovers, PolarCaps) {
  // A ring along the whole of 60 S and down to the pole: every cell south of 60 S, whole.
  const Shape south = shapeOf({{ring({{-180, -60}, {180, -60}, {180, -90}, {-180, -90}}), {}}});
  // 60 S to the pole is 30 degrees, which is 60 half-degree rows (301 to 360) of 720 cells each.
  // Row 301 is (90 + 60) / 0.5 + 1.
  const std::vector<CellCover> cells = cellCovers(south, kHalf);
  ASSERT_EQ(cells.size(), 720u * 60);
  EXPECT_EQ(cells.front().row, 301);
  EXPECT_EQ(cells.back().row, 360);
  for (const CellCover& c : cells) ASSERT_EQ(c.cover, 1.0);

  // A cap with a wavy edge, reaching the north pole, as GeoJSON cuts it at the meridian.
  const Shape north =
      shapeOf({{ring({{-180, 80.2}, {-90, 84.6}, {0, 81.1}, {90, 86.3}, {180, 80.2}, {180, 90}, {-180, 90}}), {}}});
  // The edges at ±180 and along 90 N are cut lines rather than real borders. The covers must still
  // add up to the area and match clipping cell by cell.
  const std::vector<CellCover> capCells = cellCovers(north, globeGrid(1));
  EXPECT_NEAR(coveredArea(capCells, globeGrid(1)), shapeArea(north), 1e-9);
  expectSameCovers(clippedCovers(north, globeGrid(1)), coverMap(capCells), 1e-9, "north cap");
}

TEST(CellCovers, NothingForShapesOffTheGridOrEmpty) {
  const Shape square = shapeOf({{ring({{10, 45}, {11, 45}, {11, 46}, {10, 46}}), {}}});
  // The grid spans lon 100 .. 150, so a square at lon 10 .. 11 reaches none of its cells.
  EXPECT_TRUE(cellCovers(square, CoverGrid{100, 40, 100, 0.5, 30, 0.5}).empty());
  EXPECT_TRUE(cellCovers(Shape{}, kHalf).empty());
  // Three corners on one line enclose no area, so no cell is covered.
  EXPECT_TRUE(cellCovers(shapeOf({{ring({{10, 45}, {11, 45}, {12, 45}}), {}}}), kHalf).empty());
}

}  // namespace
