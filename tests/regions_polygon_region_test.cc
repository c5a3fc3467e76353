// Polygon regions in the region model: the frame their cells lie in on any grid (across the
// 180-degree meridian as a box across it), and what a dry run says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/data_file_layout.h"
#include "regions/region.h"

namespace {

Polygon box(double west, double east, double south, double north) {
  return {Ring{{{west, south}, {east, south}, {east, north}, {west, north}}}, {}};
}

// The origin and the source fields mimic feature 1 of a GeoJSON file; the dry-run text is built
// from them.
Region polygonRegion(const std::string& name, Shape shape) {
  Region r;
  r.name = name;
  r.kind = RegionKind::Polygon;
  r.origin = "shapes.geojson feature 1";
  r.shape = std::move(shape);
  r.source.file = "shapes.geojson";
  r.source.feature = 1;
  r.source.nameField = "name";
  return r;
}

// Row and column numbers are inclusive and count from 1. The second column range applies only when
// the frame crosses the meridian.
struct Frame {
  int32_t rowFirst, rowLast, colFirst, colLast;
  bool crosses;
  int32_t colFirst2, colLast2;
};

TEST(PolygonRegion, FrameHoldsTheCellsTheShortWayRound) {
  struct Case {
    const char* what;
    Grid grid;
    Shape shape;
    Frame frame;
    int32_t cells;
  };
  const Grid oneDegree{360, 180, -179.5, 1.0, 89.5, 1.0, true};
  // A quarter-degree grid of Europe alone: a polygon may reach beyond it.
  const Grid europe{160, 80, -9.875, 0.25, 59.875, 0.25, false};
  // A 10 by 5 degree box gives 20 columns by 10 rows, or 200 cells. Across 180 the frame splits
  // into columns 1-20 and 701-720, and it is the same for one piece past 180 or two pieces cut
  // there. A cap all the way round takes every column in one range and does not count as crossing.
  // On the one-degree grid, 175.5 to 184.5 half covers its end cells, which still count: 5 + 5
  // columns by 2 rows gives 20 cells.
  const Case cases[] = {
      {"on cell edges", kDataFileGrid, Shape{{box(10, 20, 40, 45)}}, {91, 100, 381, 400, false, 0, 0}, 200},
      {"across 180, given past it",
       kDataFileGrid,
       Shape{{box(170, 190, -20, -15)}},
       {211, 220, 1, 20, true, 701, 720},
       400},
      {"across 180, two pieces",
       kDataFileGrid,
       Shape{{box(-180, -170, -20, -15), box(170, 180, -20, -15)}},
       {211, 220, 1, 20, true, 701, 720},
       400},
      {"smaller than a cell",
       kDataFileGrid,
       Shape{{box(10.1, 10.2, 40.3, 40.4)}},
       {100, 100, 381, 381, false, 0, 0},
       1},
      {"on a corner of four cells",
       kDataFileGrid,
       Shape{{box(9.9, 10.1, 39.9, 40.1)}},
       {100, 101, 380, 381, false, 0, 0},
       4},
      {"a polar cap all round",
       kDataFileGrid,
       Shape{{box(-180, 180, -90, -85)}},
       {351, 360, 1, 720, false, 0, 0},
       7200},
      {"one-degree grid, across 180", oneDegree, Shape{{box(175.5, 184.5, 0, 2)}}, {89, 90, 1, 5, true, 356, 360}, 20},
      {"a regional grid holds part of it", europe, Shape{{box(-20, -9, 55, 65)}}, {1, 20, 1, 4, false, 0, 0}, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Region region = polygonRegion("p", c.shape);
    std::string problem;
    ASSERT_TRUE(resolveRegion(region, c.grid, regularCentres(c.grid), problem)) << problem;
    const SelectionWindow& w = region.frame;
    EXPECT_EQ(w.rowFirst, c.frame.rowFirst);
    EXPECT_EQ(w.rowLast, c.frame.rowLast);
    EXPECT_EQ(w.colFirst, c.frame.colFirst);
    // colCount1 is the width of the first column range, so its last column is first + count - 1.
    EXPECT_EQ(w.colFirst + w.colCount1 - 1, c.frame.colLast);
    EXPECT_EQ(w.crossesDateLine, c.frame.crosses);
    if (c.frame.crosses) {
      EXPECT_EQ(w.colFirst2, c.frame.colFirst2);
      EXPECT_EQ(w.colFirst2 + w.colCount2 - 1, c.frame.colLast2);
    }
    EXPECT_EQ(region.cellsDefined, c.cells);
    // Each cell counted as defined has one entry in covers.
    EXPECT_EQ(region.covers.size(), static_cast<size_t>(c.cells));
  }
}

TEST(PolygonRegion, WhatLiesOffARegionalGridIsTheShareOutside) {
  // 2.5 x 2.5 degrees of cells from 10 W, 60 N.
  const Grid europe{10, 10, -9.875, 0.25, 59.875, 0.25, false};
  // With 2 by 2 degrees at -11 to -9 and 59 to 61, only -10 to -9 by 59 to 60 lies on the grid,
  // which is one quarter. That gives 16 quarter-degree cells and 0.75 outside, a plain ratio of
  // degree areas, since the tolerance is 1e-12. A polygon wholly off the grid still resolves, with
  // no cells.
  const struct {
    const char* what;
    Shape shape;
    int32_t cells;
    double outside;
  } cases[] = {
      {"wholly outside", Shape{{box(100, 110, 0, 10)}}, 0, 1.0},
      {"inside", Shape{{box(-9, -8, 58, 59)}}, 16, 0.0},
      {"three quarters outside, across two edges", Shape{{box(-11, -9, 59, 61)}}, 16, 0.75},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Region region = polygonRegion("p", c.shape);
    std::string problem;
    ASSERT_TRUE(resolveRegion(region, europe, regularCentres(europe), problem)) << problem;
    EXPECT_EQ(region.cellsDefined, c.cells);
    EXPECT_NEAR(region.outsideShare, c.outside, 1e-12);
  }
}

TEST(PolygonRegion, DryRunLine) {
  Region region = polygonRegion("fiji", Shape{{box(170, 190, -20, -15.25)}});
  const GridCentres axes = regularCentres(kDataFileGrid);
  std::string problem;
  ASSERT_TRUE(resolveRegion(region, kDataFileGrid, axes, problem));
  // The north edge at -15.25 halves each cell of row 211, so its 40 columns are the 40 partly
  // covered cells. The ranges are given as cell centres.
  EXPECT_EQ(resolutionText(region, kDataFileGrid, axes),
            "fiji: polygon, feature 1 of shapes.geojson: rows 211-220 (-15.25 to -19.75), columns 1-20 and 701-720 "
            "(170.25 across the 180-degree meridian to -170.25), 400 cells defined (40 partly covered), crosses the "
            "180-degree meridian");
  // With the file fields emptied and an AR6 code and name set, the line names the AR6 region
  // instead of the file; only that opening is compared.
  region.source = {"", 0, "", "RAR", "Russian-Arctic"};
  EXPECT_EQ(resolutionText(region, kDataFileGrid, axes).substr(0, 46),
            "fiji: polygon, AR6 region RAR (Russian-Arctic)");
}

}  // namespace
