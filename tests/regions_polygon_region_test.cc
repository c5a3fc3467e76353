// Polygon regions in the region model: the frame their cells lie in on any grid (across the
// 180-degree meridian as a box across it), the cells a pass reads for them, what a dry run says,
// and the cover every cell of the frame is handed to the writers with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "grid/data_file_layout.h"
#include "grid/missing_value.h"
#include "pass/region_values.h"
#include "regions/region.h"

namespace {

Polygon box(double west, double east, double south, double north) {
  return {Ring{{{west, south}, {east, south}, {east, north}, {west, north}}}, {}};
}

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
    ASSERT_TRUE(resolveRegion(region, c.grid, gridAxes(c.grid).view(), problem)) << problem;
    const SelectionWindow& w = region.frame;
    EXPECT_EQ(w.rowFirst, c.frame.rowFirst);
    EXPECT_EQ(w.rowLast, c.frame.rowLast);
    EXPECT_EQ(w.colFirst, c.frame.colFirst);
    EXPECT_EQ(w.colFirst + w.colCount1 - 1, c.frame.colLast);
    EXPECT_EQ(w.crossesDateLine, c.frame.crosses);
    if (c.frame.crosses) {
      EXPECT_EQ(w.colFirst2, c.frame.colFirst2);
      EXPECT_EQ(w.colFirst2 + w.colCount2 - 1, c.frame.colLast2);
    }
    EXPECT_EQ(region.cellsDefined, c.cells);
    EXPECT_EQ(region.covers.size(), static_cast<size_t>(c.cells));
  }
}

TEST(PolygonRegion, NoCellOfTheGridIsAUsageProblem) {
  const Grid europe{160, 80, -9.875, 0.25, 59.875, 0.25, false};
  Region region = polygonRegion("far", Shape{{box(100, 110, 0, 10)}});
  std::string problem;
  EXPECT_FALSE(resolveRegion(region, europe, gridAxes(europe).view(), problem));
  EXPECT_EQ(problem, "shapes.geojson feature 1 far: the polygon overlaps no cell of the data's grid");
}

TEST(PolygonRegion, DryRunLine) {
  Region region = polygonRegion("fiji", Shape{{box(170, 190, -20, -15.25)}});
  const OwnedGridAxes axes = gridAxes(kDataFileGrid);
  std::string problem;
  ASSERT_TRUE(resolveRegion(region, kDataFileGrid, axes.view(), problem));
  EXPECT_EQ(resolutionText(region, kDataFileGrid, axes.view()),
            "fiji: polygon, feature 1 of shapes.geojson: rows 211-220 (-15.25 to -19.75), columns 1-20 and 701-720 "
            "(170.25 across the 180-degree meridian to -170.25), 400 cells defined (40 partly covered), crosses the "
            "180-degree meridian");
  region.source = {"", 0, "", "RAR", "Russian-Arctic"};
  EXPECT_EQ(resolutionText(region, kDataFileGrid, axes.view()).substr(0, 46),
            "fiji: polygon, AR6 region RAR (Russian-Arctic)");
}

// A triangle, so that rows hold runs of different lengths, and a second region beside it.
TEST(PolygonRegion, PassReadsTheCoveredCellsOnly) {
  std::vector<Region> regions = {polygonRegion("t", Shape{{Polygon{Ring{{{0, 0}, {4, 0.2}, {1, 3}}}, {}}}})};
  std::string problem;
  const OwnedGridAxes axes = gridAxes(kDataFileGrid);
  ASSERT_TRUE(resolveRegion(regions[0], kDataFileGrid, axes.view(), problem));
  const ReadLayout layout = layoutForRegions(regions, kDataFileGrid);
  EXPECT_EQ(layout.valueCount, static_cast<int64_t>(regions[0].covers.size()));
  const SelectionWindow& w = regions[0].frame;
  int64_t framed = 0;
  for (int32_t row = w.rowFirst; row <= w.rowLast; ++row) {
    for (int32_t column = w.colFirst; column < w.colFirst + w.colCount1; ++column) {
      ++framed;
      const bool covered = std::any_of(regions[0].covers.begin(), regions[0].covers.end(),
                                       [&](const CellCover& c) { return c.row == row && c.column == column; });
      EXPECT_EQ(regionReads(regions[0], row, column), covered) << row << " " << column;
      EXPECT_EQ(valueIndex(layout, row, column) >= 0, covered) << row << " " << column;
    }
  }
  EXPECT_LT(layout.valueCount, framed);
}

// Values for the cells of a layout as the reader leaves them: every cell read is land but the
// cells of column `seaColumn`, stored one after another, each month one value a cell.
struct ReadValues {
  std::vector<float> firstMonth;
  std::vector<int32_t> slots;
  std::vector<int16_t> hundredths;
  CellValues cells;
};

void fillValues(ReadValues& v, const ReadLayout& layout, int32_t seaColumn) {
  v.firstMonth.assign(static_cast<size_t>(layout.valueCount), 1.0f);
  v.slots.assign(static_cast<size_t>(layout.valueCount), kSeaCell);
  int32_t stored = 0;
  for (const ReadRow& row : layout.rows) {
    int64_t at = row.firstValue;
    for (const ColumnRange& range : layout.reads[row.read].columns) {
      for (int32_t column = range.first; column < range.first + range.count; ++column, ++at) {
        if (column == seaColumn) {
          v.firstMonth[at] = MISSING_VALUE;
        } else {
          v.slots[at] = stored++;
        }
      }
    }
  }
  v.hundredths.assign(static_cast<size_t>(stored) * 12, 0);
  for (int32_t slot = 0; slot < stored; ++slot) v.hundredths[slot] = static_cast<int16_t>(slot);
  v.cells.layout = &layout;
  v.cells.yearCount = 1;
  v.cells.firstMonth = v.firstMonth.data();
  v.cells.storedSlot = v.slots.data();
  v.cells.hundredths = v.hundredths.data();
  v.cells.storedCells = stored;
}

TEST(PolygonRegion, EveryFrameCellComesWithItsCover) {
  // Across the meridian, with a box read in the same rows that takes cells the polygon leaves out.
  Region fiji = polygonRegion("fiji", Shape{{Polygon{Ring{{{176.2, -16}, {183.3, -16.4}, {179, -19.1}}}, {}}}});
  Region beside;
  beside.name = "beside";
  beside.box = {-16.0f, -19.0f, -175.0f, 175.0f};
  std::vector<Region> regions = {fiji, beside};
  const OwnedGridAxes axes = gridAxes(kDataFileGrid);
  std::string problem;
  for (Region& r : regions) ASSERT_TRUE(resolveRegion(r, kDataFileGrid, axes.view(), problem)) << problem;
  const ReadLayout layout = layoutForRegions(regions, kDataFileGrid);
  ReadValues values;
  const int32_t seaColumn = 2;
  fillValues(values, layout, seaColumn);

  const RegionData data =
      regionData(regions[0], PassValues{&layout, &values.cells, nullptr}, kDataFileGrid, axes.view(), 1901, 1);
  EXPECT_EQ(data.kind, "polygon");
  EXPECT_TRUE(data.crossesDateLine);
  ASSERT_EQ(data.cells.size(), static_cast<size_t>(data.rowCount) * (data.colCount1 + data.colCount2));
  size_t covered = 0;
  double coverSum = 0;
  for (const RegionCell& cell : data.cells) {
    const auto cover = std::find_if(regions[0].covers.begin(), regions[0].covers.end(),
                                    [&](const CellCover& c) { return c.row == cell.row && c.column == cell.column; });
    if (cover == regions[0].covers.end()) {
      // Outside the polygon: no cover, and no values, whether the box had it read or not.
      EXPECT_EQ(cell.cover, 0.0);
      EXPECT_FALSE(cell.land);
      continue;
    }
    ++covered;
    coverSum += cell.cover;
    EXPECT_EQ(cell.cover, cover->cover);
    EXPECT_EQ(cell.land, cell.column != seaColumn);
    if (cell.land) {
      const int64_t at = valueIndex(layout, cell.row, cell.column);
      EXPECT_EQ(seriesValue(cell.series, 0), values.slots[at] / 100.0f);
    }
  }
  EXPECT_EQ(covered, regions[0].covers.size());
  // The cells' covers add up to the triangle's area in cells of a quarter of a square degree.
  EXPECT_NEAR(coverSum, shapeArea(regions[0].shape) / 0.25, 1e-4);
  EXPECT_FALSE(data.outline.empty());

  // The region's own copy of its values, as a run that keeps its values in a file takes it.
  RegionData own = data;
  RegionSeries series;
  takeRegionSeries(own, values.cells, series);
  int64_t land = 0;
  for (size_t i = 0; i < own.cells.size(); ++i) {
    if (!own.cells[i].land) continue;
    ++land;
    EXPECT_EQ(own.cells[i].series.hundredths, series.hundredths.data() + (land - 1));
    EXPECT_EQ(seriesValue(own.cells[i].series, 0), seriesValue(data.cells[i].series, 0));
  }
  EXPECT_EQ(series.hundredths.size(), static_cast<size_t>(land) * 12);
}

}  // namespace
