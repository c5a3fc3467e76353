/*
 * Sends each step of the region model to its kind's routine and holds the steps that all kinds
 * share. resolveRegion fixes a region's frame or candidates; layoutForRegions turns those into the
 * column ranges to read in each row; chooseKeptCells and chooseCellsWithValues settle which cells
 * a region keeps. regionData then lays the frame out as RegionCells, and takeRegionSeries moves
 * their series into storage the region owns. The window walks go in ascending row order with
 * segment 1 before segment 2, so cells, reads and listings line up.
 */
#include "extract/region.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "extract/region_kinds.h"

// Great-circle distance in km between coordinates in degrees; eastOf folds the longitude gap, so
// cells on either side of the 180-degree meridian count as near.
double distanceKm(double lat1, double lon1, double lat2, double lon2) {
  // The haversine form keeps its precision for the short distances that decide between neighbours.
  const auto radians = [](double degrees) { return degrees * 3.14159265358979323846 / 180.0; };
  const double dLat = radians(lat2 - lat1);
  const double dLon = radians(eastOf(lon2, lon1));
  const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                   std::cos(radians(lat1)) * std::cos(radians(lat2)) * std::sin(dLon / 2) * std::sin(dLon / 2);
  // Rounding can push sqrt(a) past 1, which is outside asin's domain.
  return 2.0 * kEarthRadiusKm * std::asin(std::min(1.0, std::sqrt(a)));
}

// The result lies in [-180, 180): fmod keeps the sign of to - from, and the two steps fold it into
// range. Example: to -179.5 from 179.5 is -359, folded to 1, one degree east; exactly 180 becomes
// -180.
double eastOf(double to, double from) {
  double d = std::fmod(to - from, 360.0);
  if (d >= 180.0) d -= 360.0;
  if (d < -180.0) d += 360.0;
  return d;
}

// %g gives six significant digits without trailing zeros: 179.75 prints as 179.75, and 1234567 as
// 1.23457e+06.
std::string shortNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

bool cellsOnBothSides(const SelectionWindow& w) { return w.crossesDateLine && w.colCount1 > 0 && w.colCount2 > 0; }

std::string windowText(const SelectionWindow& w, const GridAxes& axes) {
  const float* const lon = axes.lon;
  const float* const lat = axes.lat;
  if (w.rowCount == 0) return "no cell";
  std::string text = "rows " + std::to_string(w.rowFirst) + "-" + std::to_string(w.rowLast) + " (" +
                     shortNumber(lat[w.rowFirst]) + " to " + shortNumber(lat[w.rowLast]) + "), columns ";
  const int32_t last1 = w.colFirst + w.colCount1 - 1;
  const int32_t last2 = w.colFirst2 + w.colCount2 - 1;
  const auto range = [](int32_t first, int32_t last) { return std::to_string(first) + "-" + std::to_string(last); };
  if (cellsOnBothSides(w)) {
    return text + range(w.colFirst, last1) + " and " + range(w.colFirst2, last2) + " (" + shortNumber(lon[w.colFirst2]) +
           " across the 180-degree meridian to " + shortNumber(lon[last1]) + ")";
  }
  // One side only: the columns of the side that has any.
  const bool second = w.crossesDateLine && w.colCount1 == 0;
  const int32_t first = second ? w.colFirst2 : w.colFirst;
  const int32_t last = second ? last2 : last1;
  return text + range(first, last) + " (" + shortNumber(lon[first]) + " to " + shortNumber(lon[last]) + ")";
}

// A point always resolves; a box or polygon may fail with `problem` set. The last return only
// covers a kind outside the enum.
bool resolveRegion(Region& region, const Grid& grid, const GridAxes& axes, std::string& problem) {
  switch (region.kind) {
    case RegionKind::Box: return resolveBox(region, axes, problem);
    case RegionKind::Point:
      resolvePoint(region, grid);
      return true;
    case RegionKind::Polygon: return resolvePolygon(region, grid, problem);
  }
  return false;
}

namespace {

// Outputs give longitudes in -180..180, also for a grid whose columns go on past 180.
float outputLongitude(float lon) { return lon > 180.0f ? lon - 360.0f : lon; }

void addRange(std::vector<std::vector<ColumnRange>>& columnsOfRow, int32_t row, int32_t first, int32_t count) {
  if (count > 0) columnsOfRow[row].push_back({first, count});
}

// Calls `cell(row, column)` for every cell of a window, row by row, segment 1 then segment 2.
template <typename Visit>
void forEachWindowCell(const SelectionWindow& w, Visit cell) {
  for (int32_t row = w.rowFirst; row <= w.rowLast; ++row) {
    for (int32_t column = w.colFirst; column < w.colFirst + w.colCount1; ++column) cell(row, column, false);
    if (!w.crossesDateLine) continue;
    for (int32_t column = w.colFirst2; column < w.colFirst2 + w.colCount2; ++column) cell(row, column, true);
  }
}

bool windowHolds(const SelectionWindow& w, int32_t row, int32_t column) {
  if (w.rowCount == 0 || row < w.rowFirst || row > w.rowLast) return false;
  // Rows and columns count from 1, so column 0 asks about the row alone: any held row answers
  // true.
  if (column == 0) return true;
  if (column >= w.colFirst && column < w.colFirst + w.colCount1) return true;
  return w.crossesDateLine && column >= w.colFirst2 && column < w.colFirst2 + w.colCount2;
}

}  // namespace

// Gathers every region's column ranges per row for layoutForColumns; ranges from different regions
// may overlap or repeat here.
ReadLayout layoutForRegions(const std::vector<Region>& regions, const Grid& grid) {
  // There is one list more than there are rows, so a 1-based row number indexes directly.
  std::vector<std::vector<ColumnRange>> columnsOfRow(static_cast<size_t>(grid.rows) + 1);
  for (const Region& region : regions) {
    switch (region.kind) {
      case RegionKind::Box: {
        const SelectionWindow& w = region.frame;
        for (int32_t row = w.rowFirst; row <= w.rowLast; ++row) {
          addRange(columnsOfRow, row, w.colFirst, w.colCount1);
          if (w.crossesDateLine) addRange(columnsOfRow, row, w.colFirst2, w.colCount2);
        }
        break;
      }
      case RegionKind::Point:
        // Every candidate is read, since the point's cell is chosen later from whichever of them
        // is land.
        for (const PointCandidate& c : region.candidates) addRange(columnsOfRow, c.cell.row, c.cell.column, 1);
        break;
      case RegionKind::Polygon:
        forEachCoverRun(region, [&](int32_t row, int32_t first, int32_t count) { addRange(columnsOfRow, row, first, count); });
        break;
    }
  }
  return layoutForColumns(columnsOfRow);
}

bool regionReads(const Region& region, int32_t row, int32_t column) {
  switch (region.kind) {
    case RegionKind::Box: return windowHolds(region.frame, row, column);
    case RegionKind::Point:
      return std::any_of(region.candidates.begin(), region.candidates.end(), [&](const PointCandidate& c) {
        return c.cell.row == row && (column == 0 || c.cell.column == column);
      });
    case RegionKind::Polygon: return polygonReads(region, row, column);
  }
  return false;
}

// Every entry of `later` is first set to PassOver. Box windows then restore the dialog's decision
// for their cells, a point sets its chosen cell to Store, and polygons decide through
// choosePolygonCells.
void chooseKeptCells(std::vector<Region>& regions, const CellValues& cells, std::vector<LaterMonths>& later) {
  // This is copied before the fill, because the point's choice reads the dialog's decisions.
  const std::vector<LaterMonths> asTheDialog = later;
  std::fill(later.begin(), later.end(), LaterMonths::PassOver);
  for (Region& region : regions) {
    switch (region.kind) {
      case RegionKind::Box:
        forEachWindowCell(region.frame, [&](int32_t row, int32_t column, bool) {
          const int64_t at = boxIndex(cells, row, column);
          later[at] = asTheDialog[at];
        });
        break;
      case RegionKind::Point:
        // The point's cell is the first candidate that is land; only that one is read on.
        choosePointCell(region, [&](GridCell cell) {
          return asTheDialog[boxIndex(cells, cell.row, cell.column)] == LaterMonths::Store;
        });
        // Without a land candidate, the point leaves all of its cells PassOver.
        if (region.hasCell) later[boxIndex(cells, region.chosen.row, region.chosen.column)] = LaterMonths::Store;
        break;
      case RegionKind::Polygon:
        choosePolygonCells(region, cells, asTheDialog, later);
        break;
    }
  }
}

// After reading, a point chooses again from the cells that have values.
void chooseCellsWithValues(std::vector<Region>& regions, const PassValues& values) {
  for (Region& region : regions) {
    switch (region.kind) {
      case RegionKind::Box: break;
      case RegionKind::Point:
        choosePointCell(region, [&](GridCell cell) { return hasValues(values, cell.row, cell.column); });
        break;
      case RegionKind::Polygon: break;  // its covered cells with values are its land
    }
  }
}

std::string resolutionText(const Region& region, const Grid&, const GridAxes& axes) {
  switch (region.kind) {
    case RegionKind::Box: return boxResolutionText(region, axes);
    case RegionKind::Point: return pointResolutionText(region, axes);
    case RegionKind::Polygon: return polygonResolutionText(region, axes);
  }
  return {};
}

void describeRegion(const Region& region, const Grid& grid, RegionData& data) {
  switch (region.kind) {
    case RegionKind::Box: return describeBox(region, data);
    case RegionKind::Point: return describePoint(region, grid, data);
    case RegionKind::Polygon: return describePolygon(region, data);
  }
}

// Lays the frame out as RegionCells in forEachWindowCell order: row by row, segment 1 then segment
// 2. A point's frame comes from choosePointCell, which must have run first.
RegionData regionData(const Region& region, const PassValues& values, const Grid& grid, const GridAxes& axes,
                      int32_t firstYear, int32_t yearCount) {
  RegionData data;
  data.name = region.name;
  data.grid = grid;
  data.firstYear = firstYear;
  data.yearCount = yearCount;
  data.cellsDefined = region.cellsDefined;
  describeRegion(region, grid, data);
  const SelectionWindow& w = region.frame;
  data.crossesDateLine = w.crossesDateLine;
  data.rowCount = w.rowCount;
  data.columnCount1 = w.colCount1;
  // Without a crossing, colCount2 counts as 0, which keeps the row width at columnCount1.
  data.columnCount2 = w.crossesDateLine ? w.colCount2 : 0;
  data.cells.reserve(static_cast<size_t>(w.rowCount) * static_cast<size_t>(data.columnCount1 + data.columnCount2));
  forEachWindowCell(w, [&](int32_t row, int32_t column, bool inSegment2) {
    RegionCell cell;
    cell.row = row;
    cell.column = column;
    cell.lon = outputLongitude(axes.lon[column]);
    cell.lat = axes.lat[row];
    cell.inSegment2 = inSegment2;
    // Only land cells get a series; sea cells keep null pointers.
    cell.land = hasValues(values, row, column);
    if (cell.land) cell.series = seriesOfCell(values, row, column);
    data.cells.push_back(cell);
  });
  switch (region.kind) {
    case RegionKind::Box:
    case RegionKind::Point: break;  // every cell of the frame lies wholly inside the region
    case RegionKind::Polygon: coverPolygonCells(region, data.cells); break;
  }
  return data;
}

// Copies the land cells' series out of the shared CellValues into `own` and repoints the cells at
// it. Each cell's slot is its pointer's offset into the shared array.
void takeRegionSeries(RegionData& data, const CellValues& cells, RegionSeries& own) {
  std::vector<int32_t> slots;
  std::vector<RegionCell*> land;
  for (RegionCell& cell : data.cells) {
    const CellSeries& s = cell.series;
    if (!cell.land || (s.hundredths == nullptr && s.values == nullptr)) continue;
    slots.push_back(static_cast<int32_t>(s.hundredths != nullptr ? s.hundredths - cells.hundredths : s.values - cells.values));
    land.push_back(&cell);
  }
  copyStoredSeries(cells, slots, own.hundredths, own.values);
  const auto n = static_cast<int64_t>(land.size());
  for (size_t i = 0; i < land.size(); ++i) {
    // Cell i reads month k at i + k * n, where n is the land cell count: with 3 land cells, month
    // 2 of cell 1 is element 7. When own.hundredths is empty, the cells point into own.values.
    land[i]->series = own.hundredths.empty() ? CellSeries{nullptr, own.values.data() + i, n}
                                             : CellSeries{own.hundredths.data() + i, nullptr, n};
  }
}
