#include "extract/regions.h"

#include <algorithm>
#include <cmath>

#include "driver/run_state.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
double radians(double degrees) { return degrees * kPi / 180.0; }

double rowCentre(int32_t row) { return 89.75 - 0.5 * (row - 1); }
double columnCentre(int32_t column) { return -179.75 + 0.5 * (column - 1); }

// How far east of `from` the longitude `to` lies, in -180 .. 180.
double eastOf(double to, double from) {
  double d = std::fmod(to - from, 360.0);
  if (d >= 180.0) d -= 360.0;
  if (d < -180.0) d += 360.0;
  return d;
}

int32_t wrapColumn(int32_t column) { return (column - 1 + 720 * 2) % 720 + 1; }

void addCell(std::vector<std::vector<ColumnRange>>& columnsOfRow, int32_t row, int32_t first, int32_t count) {
  if (count > 0) columnsOfRow[row].push_back({first, count});
}

}  // namespace

double distanceKm(double lat1, double lon1, double lat2, double lon2) {
  // The haversine form keeps its precision for the short distances that decide between neighbours.
  const double dLat = radians(lat2 - lat1);
  const double dLon = radians(eastOf(lon2, lon1));
  const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                   std::cos(radians(lat1)) * std::cos(radians(lat2)) * std::sin(dLon / 2) * std::sin(dLon / 2);
  return 2.0 * kEarthRadiusKm * std::asin(std::min(1.0, std::sqrt(a)));
}

void resolveBox(ExtractRegion& region, const GridAxes& axes) {
  region.window = selectionWindowFor(region.area, axes);
  region.cellsDefined = windowCells(region.window);
}

void resolvePoint(ExtractRegion& region) {
  // Squares have edges at every multiple of 0.5 degrees: row r spans 90 - 0.5 r .. 90 - 0.5 (r - 1),
  // column c spans -180 + 0.5 (c - 1) .. -180 + 0.5 c. On an edge the northern, then the western
  // square takes the point; 180 and -180 are one meridian, the east edge of column 720.
  const int32_t row = std::clamp(static_cast<int32_t>(std::ceil((90.0 - region.lat) / 0.5)), 1, kGridRows);
  int32_t column = static_cast<int32_t>(std::ceil((region.lon + 180.0) / 0.5));
  if (column < 1) column = kGridColumns;
  region.home = {row, std::min(column, kGridColumns)};
  region.cellsDefined = 1;

  // Rows within reach lie at most kPointReachDegrees of latitude away; along a row, the reach in
  // longitude widens towards the poles, so near them every column of the row is looked at.
  region.candidates.clear();
  const double reachKm = radians(kPointReachDegrees) * kEarthRadiusKm;
  const int32_t rowSpan = static_cast<int32_t>(std::ceil(kPointReachDegrees / 0.5)) + 1;
  for (int32_t r = std::max(1, row - rowSpan); r <= std::min(kGridRows, row + rowSpan); ++r) {
    const double nearestLat = std::max(std::fabs(region.lat), std::fabs(rowCentre(r)));
    const double cosine = std::cos(radians(std::min(90.0, nearestLat + kPointReachDegrees)));
    const int32_t columnSpan = cosine < 1e-3 ? kGridColumns / 2
                                             : std::min(kGridColumns / 2, static_cast<int32_t>(std::ceil(kPointReachDegrees / cosine / 0.5)) + 1);
    for (int32_t dc = -columnSpan; dc <= columnSpan && dc < kGridColumns - columnSpan; ++dc) {
      const int32_t c = wrapColumn(region.home.column + dc);
      const double d = distanceKm(region.lat, region.lon, rowCentre(r), columnCentre(c));
      if (d <= reachKm) region.candidates.push_back({{r, c}, d});
    }
  }
  const double lon = region.lon;
  std::sort(region.candidates.begin(), region.candidates.end(), [lon](const PointCandidate& a, const PointCandidate& b) {
    if (a.distanceKm != b.distanceKm) return a.distanceKm < b.distanceKm;
    if (a.cell.row != b.cell.row) return a.cell.row < b.cell.row;
    return eastOf(columnCentre(a.cell.column), lon) < eastOf(columnCentre(b.cell.column), lon);
  });
  // The home cell is looked at first whatever its distance: the point lies in it.
  region.candidates.insert(region.candidates.begin(),
                           {region.home, distanceKm(region.lat, region.lon, rowCentre(region.home.row), columnCentre(region.home.column))});
}

ReadLayout layoutForRegions(const std::vector<ExtractRegion>& regions) {
  std::vector<std::vector<ColumnRange>> columnsOfRow(kGridRows + 1);
  for (const ExtractRegion& region : regions) {
    if (region.isPoint) {
      for (const PointCandidate& c : region.candidates) addCell(columnsOfRow, c.cell.row, c.cell.column, 1);
      continue;
    }
    const SelectionWindow& w = region.window;
    for (int32_t row = w.rowFirst; row <= w.rowLast; ++row) {
      addCell(columnsOfRow, row, w.colFirst, w.colCount1);
      if (w.crossesDateLine) addCell(columnsOfRow, row, w.colFirst2, w.colCount2);
    }
  }
  return layoutForColumns(columnsOfRow);
}

void chooseKeptCells(std::vector<ExtractRegion>& regions, const CellValues& cells, std::vector<LaterMonths>& later) {
  const std::vector<LaterMonths> asTheDialog = later;
  std::fill(later.begin(), later.end(), LaterMonths::PassOver);
  const auto keep = [&](int32_t row, int32_t column) {
    const int64_t at = boxIndex(cells, row, column);
    later[at] = asTheDialog[at];
  };
  for (ExtractRegion& region : regions) {
    if (!region.isPoint) {
      const SelectionWindow& w = region.window;
      for (int32_t row = w.rowFirst; row <= w.rowLast; ++row) {
        for (int32_t column = w.colFirst; column < w.colFirst + w.colCount1; ++column) keep(row, column);
        if (!w.crossesDateLine) continue;
        for (int32_t column = w.colFirst2; column < w.colFirst2 + w.colCount2; ++column) keep(row, column);
      }
      continue;
    }
    region.hasCell = false;
    for (const PointCandidate& candidate : region.candidates) {
      const int64_t at = boxIndex(cells, candidate.cell.row, candidate.cell.column);
      if (asTheDialog[at] != LaterMonths::Store) continue;
      region.hasCell = true;
      region.chosen = candidate.cell;
      region.distanceKm = candidate.distanceKm;
      later[at] = LaterMonths::Store;
      break;
    }
    // The point's region is its one chosen cell, as a window of one row and one column.
    SelectionWindow& w = region.window;
    w = SelectionWindow{};
    if (region.hasCell) {
      w.rowFirst = w.rowLast = region.chosen.row;
      w.colFirst = w.colLast = region.chosen.column;
      w.rowCount = w.colCount1 = 1;
    }
  }
}

RegionData regionData(const ExtractRegion& region, const CellValues& cells, const float* lonCentres,
                      const float* latCentres, int32_t firstYear, int32_t yearCount) {
  RegionData data;
  data.name = region.name;
  data.isPoint = region.isPoint;
  data.north = region.area.latMax;
  data.south = region.area.latMin;
  data.east = region.area.lonMax;
  data.west = region.area.lonMin;
  data.pointLat = region.lat;
  data.pointLon = region.lon;
  data.distanceKm = region.distanceKm;
  data.firstYear = firstYear;
  data.yearCount = yearCount;
  const SelectionWindow& w = region.window;
  data.crossesDateLine = w.crossesDateLine;
  data.rowCount = w.rowCount;
  data.columnCount1 = w.colCount1;
  data.columnCount2 = w.crossesDateLine ? w.colCount2 : 0;
  data.cells.reserve(static_cast<size_t>(w.rowCount) * static_cast<size_t>(data.columnCount1 + data.columnCount2));
  const auto add = [&](int32_t row, int32_t column) {
    RegionCell cell;
    cell.row = row;
    cell.column = column;
    cell.lon = lonCentres[column];
    cell.lat = latCentres[row];
    // Only January of the first year decides, as in the time-series file; NaN counts as land.
    const int64_t at = boxIndex(cells, row, column);
    cell.land = cells.firstMonth[at] != MISSING_VALUE;
    if (cell.land) cell.series = seriesAt(cells, at);
    data.cells.push_back(cell);
  };
  for (int32_t row = w.rowFirst; row <= w.rowLast; ++row) {
    for (int32_t column = w.colFirst; column < w.colFirst + w.colCount1; ++column) add(row, column);
    if (!w.crossesDateLine) continue;
    for (int32_t column = w.colFirst2; column < w.colFirst2 + w.colCount2; ++column) add(row, column);
  }
  return data;
}
