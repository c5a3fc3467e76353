// Synthetic regions for the picture tests: boxes and points on the real grid whose cells hold series
// made by a function, stored the way the reader stores them or in other layouts a writer must accept.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/data_file_layout.h"
#include "grid/grid_centres.h"
#include "regions/region.h"
#include "regions/region_data.h"

namespace picture_test {

inline constexpr float kMissing = -99.99f;

// How the land cells' values are held.
enum class Layout {
  kReaderBlock,    // hundredths, month-major, the land cells next to each other: as the reader holds them
  kFloatBlock,     // the same as single-precision values
  kSeparateCells,  // hundredths, each cell its own array with its own stride
  kBlockShared,    // hundredths, month-major, the cells among those of other regions: as the reader
                   // holds the cells of regions that share rows
};

// Value of month k of cell (row, column); kMissing for a missing month.
using CellValue = std::function<float(int32_t row, int32_t column, int64_t k)>;
using IsLand = std::function<bool(int32_t row, int32_t column)>;

struct Fixture {
  RegionData region;
  std::vector<std::unique_ptr<int16_t[]>> hundredths;
  std::vector<std::unique_ptr<float[]>> floats;
};

inline int32_t rowOfNorthEdge(double lat) { return static_cast<int32_t>(std::lround((90.0 - lat) * 2.0)) + 1; }
inline int32_t columnOfWestEdge(double lon) { return static_cast<int32_t>(std::lround((lon + 180.0) * 2.0)) + 1; }
inline double cellLat(int32_t row) { return 89.75 - 0.5 * (row - 1); }
inline double cellLon(int32_t column) { return -179.75 + 0.5 * (column - 1); }

// The centres of the text file's grid, made once.
inline const GridCentres& dataFileCentres() {
  static const GridCentres centres = regularCentres(kDataFileGrid);
  return centres;
}

// Fills in the cells' series once the region's cells are listed.
inline void storeSeries(Fixture& f, Layout layout, const CellValue& value) {
  RegionData& r = f.region;
  const int64_t months = static_cast<int64_t>(r.yearCount) * 12;
  std::vector<RegionCell*> land;
  for (RegionCell& c : r.cells)
    if (c.land) land.push_back(&c);
  const int64_t n = static_cast<int64_t>(land.size());
  if (n == 0) return;
  auto hundredthsOf = [](float v) { return static_cast<int16_t>(std::lround(v * 100.0)); };
  if (layout == Layout::kReaderBlock) {
    f.hundredths.emplace_back(new int16_t[months * n]);
    int16_t* block = f.hundredths.back().get();
    for (int64_t i = 0; i < n; ++i) {
      for (int64_t k = 0; k < months; ++k) block[k * n + i] = hundredthsOf(value(land[i]->row, land[i]->column, k));
      land[i]->series = {block + i, nullptr, n};
    }
  } else if (layout == Layout::kFloatBlock) {
    f.floats.emplace_back(new float[months * n]);
    float* block = f.floats.back().get();
    for (int64_t i = 0; i < n; ++i) {
      for (int64_t k = 0; k < months; ++k) block[k * n + i] = value(land[i]->row, land[i]->column, k);
      land[i]->series = {nullptr, block + i, n};
    }
  } else if (layout == Layout::kBlockShared) {
    // Cell i at 2 i, or 2 i + 1 for every fourth: runs of one and of two cells, gaps between them.
    const int64_t stride = 2 * n + 3;
    f.hundredths.emplace_back(new int16_t[months * stride]);
    int16_t* block = f.hundredths.back().get();
    for (int64_t k = 0; k < months * stride; ++k) block[k] = 7777;  // the other regions' values
    for (int64_t i = 0; i < n; ++i) {
      const int64_t at = 2 * i + (i % 4 == 0 ? 1 : 0);
      for (int64_t k = 0; k < months; ++k)
        block[k * stride + at] = hundredthsOf(value(land[i]->row, land[i]->column, k));
      land[i]->series = {block + at, nullptr, stride};
    }
  } else {
    for (int64_t i = 0; i < n; ++i) {
      const int64_t stride = 1 + i % 3;
      f.hundredths.emplace_back(new int16_t[months * stride]);
      int16_t* own = f.hundredths.back().get();
      for (int64_t k = 0; k < months; ++k) own[k * stride] = hundredthsOf(value(land[i]->row, land[i]->column, k));
      land[i]->series = {own, nullptr, stride};
    }
  }
}

inline RegionCell gridCell(int32_t row, int32_t column, bool land) {
  RegionCell c;
  c.row = row;
  c.column = column;
  c.land = land;
  return c;
}

// A box with edges on half-degree lines; west > east crosses the 180-degree meridian.
inline Fixture makeBox(const std::string& name, double north, double south, double west, double east, int32_t firstYear,
                       int32_t years, const IsLand& isLand, const CellValue& value,
                       Layout layout = Layout::kReaderBlock) {
  Fixture f;
  RegionData& r = f.region;
  r.name = name;
  Region given;
  given.name = name;
  given.box = {static_cast<float>(north), static_cast<float>(south), static_cast<float>(east),
               static_cast<float>(west)};
  describeRegion(given, kDataFileGrid, dataFileCentres(), r);
  r.grid = kDataFileGrid;
  r.centres = &dataFileCentres();
  r.yrmin = firstYear;
  r.yearCount = years;
  r.crossesDateLine = west > east;
  const int32_t firstRow = rowOfNorthEdge(north);
  const int32_t lastRow = rowOfNorthEdge(south) - 1;
  std::vector<int32_t> columns1;
  std::vector<int32_t> columns2;
  if (r.crossesDateLine) {
    for (int32_t c = 1; c < columnOfWestEdge(east); ++c) columns1.push_back(c);
    for (int32_t c = columnOfWestEdge(west); c <= 720; ++c) columns2.push_back(c);
  } else {
    for (int32_t c = columnOfWestEdge(west); c < columnOfWestEdge(east); ++c) columns1.push_back(c);
  }
  r.rowCount = lastRow - firstRow + 1;
  r.colCount1 = static_cast<int32_t>(columns1.size());
  r.colCount2 = static_cast<int32_t>(columns2.size());
  for (int32_t row = firstRow; row <= lastRow; ++row) {
    for (const int32_t c : columns1) r.cells.push_back(gridCell(row, c, isLand(row, c)));
    for (const int32_t c : columns2) r.cells.push_back(gridCell(row, c, isLand(row, c)));
  }
  r.cellsDefined = static_cast<int64_t>(r.cells.size());
  storeSeries(f, layout, value);
  return f;
}

// A point region; with `hasCell` its one cell is the land cell that holds the point.
inline Fixture makePoint(const std::string& name, double lat, double lon, bool hasCell, int32_t firstYear,
                         int32_t years, const CellValue& value) {
  Fixture f;
  RegionData& r = f.region;
  r.name = name;
  r.grid = kDataFileGrid;
  r.centres = &dataFileCentres();
  r.yrmin = firstYear;
  r.yearCount = years;
  Region given;
  given.name = name;
  given.kind = RegionKind::Point;
  given.pointLat = lat;
  given.pointLon = lon;
  given.hasCell = hasCell;
  given.homeInside = true;
  if (hasCell) {
    const int32_t row = rowOfNorthEdge(std::ceil(lat * 2.0) / 2.0);
    const int32_t column = columnOfWestEdge(std::floor(lon * 2.0) / 2.0);
    given.chosen = {row, column};
    r.rowCount = 1;
    r.colCount1 = 1;
    r.cells.push_back(gridCell(row, column, true));
    storeSeries(f, Layout::kReaderBlock, value);
  }
  describeRegion(given, kDataFileGrid, dataFileCentres(), r);
  return f;
}

// A polygon region as the region model lays it on the grid: the frame of the cells it overlaps, each
// with its cover; a frame cell outside it has no cover and no values.
inline Fixture makePolygon(const std::string& name, const Shape& shape, int32_t firstYear, int32_t years,
                           const IsLand& isLand, const CellValue& value) {
  Fixture f;
  RegionData& r = f.region;
  Region given;
  given.name = name;
  given.kind = RegionKind::Polygon;
  given.shape = shape;
  given.source = {"shapes.geojson", 1, "name", "", ""};
  std::string problem;
  if (!resolveRegion(given, kDataFileGrid, dataFileCentres(), problem)) return f;
  r.name = name;
  r.grid = kDataFileGrid;
  r.centres = &dataFileCentres();
  r.yrmin = firstYear;
  r.yearCount = years;
  r.cellsDefined = given.cellsDefined;
  describeRegion(given, kDataFileGrid, dataFileCentres(), r);
  const SelectionWindow& w = given.frame;
  r.crossesDateLine = w.crossesDateLine;
  r.rowCount = w.rowCount;
  r.colCount1 = w.colCount1;
  r.colCount2 = w.crossesDateLine ? w.colCount2 : 0;
  for (int32_t row = w.rowFirst; row <= w.rowLast; ++row) {
    std::vector<int32_t> columns;
    for (int32_t c = w.colFirst; c < w.colFirst + w.colCount1; ++c) columns.push_back(c);
    for (int32_t c = w.colFirst2; c < w.colFirst2 + r.colCount2; ++c) columns.push_back(c);
    for (const int32_t c : columns) {
      RegionCell cell = gridCell(row, c, false);
      cell.cover = 0.0;
      for (const CellCover& cover : given.covers) {
        if (cover.row == row && cover.column == c) cell.cover = cover.cover;
      }
      cell.land = cell.cover > 0.0 && isLand(row, c);
      r.cells.push_back(cell);
    }
  }
  storeSeries(f, Layout::kReaderBlock, value);
  return f;
}

// A land mask with land wherever `isLand` says.
inline GridLandMask makeMask(const IsLand& isLand) {
  GridLandMask mask;
  mask.land.resize(360 * 720);
  for (int32_t row = 1; row <= 360; ++row)
    for (int32_t column = 1; column <= 720; ++column)
      mask.land[(row - 1) * 720 + (column - 1)] = isLand(row, column) ? 1 : 0;
  return mask;
}

}  // namespace picture_test
