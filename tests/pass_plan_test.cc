// The one pass's plan and what the writers see after it: the cells it reads for the regions, which
// of them it reads on once it shows which have values, and each region's cells with their covers and
// values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "grid/data_file_layout.h"
#include "grid/missing_value.h"
#include "pass/pass_plan.h"
#include "pass/region_values.h"
#include "regions/region.h"

namespace {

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

// A triangle, so that rows hold runs of different lengths, and a second region beside it.
TEST(PolygonRegion, PassReadsTheCoveredCellsOnly) {
  std::vector<Region> regions = {polygonRegion("t", Shape{{Polygon{Ring{{{0, 0}, {4, 0.2}, {1, 3}}}, {}}}})};
  std::string problem;
  const GridCentres axes = regularCentres(kDataFileGrid);
  ASSERT_TRUE(resolveRegion(regions[0], kDataFileGrid, axes, problem));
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
  const GridCentres axes = regularCentres(kDataFileGrid);
  std::string problem;
  for (Region& r : regions) ASSERT_TRUE(resolveRegion(r, kDataFileGrid, axes, problem)) << problem;
  const ReadLayout layout = layoutForRegions(regions, kDataFileGrid);
  ReadValues values;
  const int32_t seaColumn = 2;
  fillValues(values, layout, seaColumn);

  RegionSeries unused;
  const RegionData data =
      regionData(regions[0], PassValues{&layout, &values.cells, nullptr, 1901, 1, true}, kDataFileGrid, axes, unused);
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
      EXPECT_EQ(seriesValue(cell.series, 0), static_cast<float>(values.slots[at]) / 100.0f);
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

// Once the pass shows which cells have values, a point whose cell has none takes the nearest that
// has, and the pass reads on the cells of the box and the polygon and the point's chosen cell only.
TEST(PassPlan, KeptCellsOnceValuesAreKnown) {
  Region boxRegion;
  boxRegion.name = "b";
  boxRegion.box = {50.0f, 49.0f, 1.0f, 0.0f};  // rows 81-82, columns 361-362
  Region point;
  point.name = "p";
  point.kind = RegionKind::Point;
  point.pointLat = 40.25;  // the centre of row 100, column 381
  point.pointLon = 10.25;
  Region triangle = polygonRegion("t", Shape{{Polygon{Ring{{{20, 20}, {21, 20}, {20.4, 21}}}, {}}}});
  std::vector<Region> regions = {boxRegion, point, triangle};
  const GridCentres axes = regularCentres(kDataFileGrid);
  std::string problem;
  for (Region& r : regions) ASSERT_TRUE(resolveRegion(r, kDataFileGrid, axes, problem)) << problem;
  const ReadLayout layout = layoutForRegions(regions, kDataFileGrid);

  // The point's own cell has no values; of the others within reach the two beside it in its row are
  // nearest, and of those the western.
  const auto valueAt = [&](int32_t row, int32_t column) { return valueIndex(layout, row, column); };
  const int64_t home = valueAt(100, 381);
  ASSERT_GE(home, 0);
  std::vector<uint8_t> readOn(static_cast<size_t>(layout.valueCount), 7);
  chooseKeptCells(
      regions, layout, [&](int64_t value) { return value != home; }, readOn);
  ASSERT_TRUE(regions[1].hasCell);
  EXPECT_EQ(regions[1].chosen.row, 100);
  EXPECT_EQ(regions[1].chosen.column, 380);
  EXPECT_EQ(regions[1].frame.rowCount, 1);

  int64_t kept = 0;
  for (int64_t at = 0; at < layout.valueCount; ++at) kept += readOn[static_cast<size_t>(at)];
  EXPECT_EQ(kept, regions[0].cellsDefined + 1 + regions[2].cellsDefined);
  EXPECT_EQ(readOn[static_cast<size_t>(valueAt(81, 361))], 1);
  EXPECT_EQ(readOn[static_cast<size_t>(valueAt(regions[1].chosen.row, regions[1].chosen.column))], 1);
  EXPECT_EQ(readOn[static_cast<size_t>(home)], 0);
  EXPECT_EQ(regionsReading(regions, 100, 381), "p");
  EXPECT_EQ(regionsReading(regions, 81, 0), "b");
  EXPECT_EQ(regionsReading(regions, 300, 0), "no region");
}

}  // namespace
