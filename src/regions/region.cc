/*
 * Runs each step of a region's life by switching on its kind and handing box, point and polygon to
 * their own code: laying it on the grid, listing the cells the pass reads, choosing a point's
 * cell, listing the cells kept, sharing cover among the frame's cells, the dry-run line and the
 * description. It also holds the shared helpers for great-circle distance, signed longitude
 * difference and number text. resolveRegion comes first. chooseRegionCells must run before
 * forEachKeptCell, since a point keeps only the cell it chose.
 */
#include "regions/region.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "regions/region_kinds.h"
#include "text/number_text.h"

// Example: points one degree of latitude apart give dLat = 0.017453 and a ≈ 7.615e-5, so the
// distance is 2 × 6371 × 0.0087265 ≈ 111.19 km, the point reach.
double distanceKm(double lat1, double lon1, double lat2, double lon2) {
  // The haversine form keeps its precision for the short distances that decide between neighbours.
  const auto radians = [](double degrees) { return degrees * 3.14159265358979323846 / 180.0; };
  const double dLat = radians(lat2 - lat1);
  // eastOf takes the short way round, so 179 and -179 differ by 2 degrees, not 358.
  const double dLon = radians(eastOf(lon2, lon1));
  const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                   std::cos(radians(lat1)) * std::cos(radians(lat2)) * std::sin(dLon / 2) * std::sin(dLon / 2);
  // The min keeps asin's argument at most 1 when rounding pushes sqrt(a) just above it.
  return 2.0 * kEarthRadiusKm * std::asin(std::min(1.0, std::sqrt(a)));
}

// Folds the difference into [-180, 180), positive when `to` lies east. Example: to 179, from -179
// gives fmod 358, which is at least 180 and so becomes -2. The reverse gives -358, below -180, so
// it becomes 2.
double eastOf(double to, double from) {
  double d = std::fmod(to - from, 360.0);
  if (d >= 180.0) d -= 360.0;
  if (d < -180.0) d += 360.0;
  return d;
}

std::string shortNumber(double value) {
  char text[32];
  // %g keeps six significant digits and drops trailing zeros, so 0.25 prints as "0.25" and 1234567
  // as "1.23457e+06".
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

bool cellsOnBothSides(const SelectionWindow& w) { return w.crossesDateLine && w.colCount1 > 0 && w.colCount2 > 0; }

std::string exactNumber(double value) {
  char text[32];
  // to_chars gives the shortest text that reads back to the same double. Turning -0.0 into 0.0
  // means "-0" is never written.
  const auto result = std::to_chars(text, text + sizeof text, value == 0 ? 0.0 : value);
  return std::string(text, result.ptr);
}

// Across the 180-degree meridian, the longitudes run from segment 2's first column, in the west of
// the window, to segment 1's last column. Example: columns 1-10 and 350-360 read "longitude of 350
// across the 180-degree meridian to longitude of 10".
std::string windowText(const SelectionWindow& w, const GridCentres& centres) {
  const std::vector<double>& lon = centres.lon;
  const std::vector<double>& lat = centres.lat;
  if (w.rowCount == 0 || windowCells(w) == 0) return "no cell";
  std::string text = "rows " + std::to_string(w.rowFirst) + "-" + std::to_string(w.rowLast) + " (" +
                     shortNumber(lat[w.rowFirst]) + " to " + shortNumber(lat[w.rowLast]) + "), columns ";
  const int32_t last1 = w.colFirst + w.colCount1 - 1;
  const int32_t last2 = w.colFirst2 + w.colCount2 - 1;
  const auto range = [](int32_t first, int32_t last) { return std::to_string(first) + "-" + std::to_string(last); };
  const auto longitude = [&](int32_t column) { return shortNumber(outputLongitude(lon[column])); };
  if (cellsOnBothSides(w)) {
    return text + range(w.colFirst, last1) + " and " + range(w.colFirst2, last2) + " (" + longitude(w.colFirst2) +
           " across the 180-degree meridian to " + longitude(last1) + ")";
  }
  // One side only: the columns of the side that has any.
  const bool second = w.crossesDateLine && w.colCount1 == 0;
  const int32_t first = second ? w.colFirst2 : w.colFirst;
  const int32_t last = second ? last2 : last1;
  return text + range(first, last) + " (" + longitude(first) + " to " + longitude(last) + ")";
}

std::string outsideText(const Region& region) {
  // The negated test also returns empty for a NaN share.
  if (!(region.outsideShare > 0)) return {};
  const char* const what = region.kind == RegionKind::Box     ? "the box"
                           : region.kind == RegionKind::Point ? "the point"
                                                              : "the polygon";
  if (region.outsideShare >= 1) return std::string(what) + " lies outside the data's grid";
  std::string share;
  appendNumber(share, region.outsideShare * 100, 1);
  // A partial share is never shown as none or all of the region. Example: 0.0004 gives 0.04%,
  // whose one-decimal text "0" becomes "less than 0.1"; 0.9996 gives "100", which becomes "more
  // than 99.9".
  if (share == "0") share = "less than 0.1";
  if (share == "100") share = "more than 99.9";
  return share + "% of " + what + " lies outside the data's grid";
}

bool resolveRegion(Region& region, const Grid& grid, const GridCentres& centres, std::string& problem) {
  switch (region.kind) {
    case RegionKind::Box:
      return resolveBox(region, grid, centres, problem);
    case RegionKind::Point:
      // Laying a point on the grid cannot fail: off the grid it simply has no home cell.
      resolvePoint(region, grid);
      return true;
    case RegionKind::Polygon:
      return resolvePolygon(region, grid, problem);
  }
  // Reached only for a value outside the three kinds.
  return false;
}

namespace {

bool windowHolds(const SelectionWindow& w, int32_t row, int32_t column) {
  if (w.rowCount == 0 || row < w.rowFirst || row > w.rowLast) return false;
  // Column 0 asks for any cell of the row, the same rule regionReads follows.
  if (column == 0) return true;
  if (column >= w.colFirst && column < w.colFirst + w.colCount1) return true;
  return w.crossesDateLine && column >= w.colFirst2 && column < w.colFirst2 + w.colCount2;
}

}  // namespace

void forEachReadRun(const Region& region, const CellRun& run) {
  switch (region.kind) {
    case RegionKind::Box: {
      const SelectionWindow& w = region.frame;
      for (int32_t row = w.rowFirst; row <= w.rowLast; ++row) {
        run(row, w.colFirst, w.colCount1);
        if (w.crossesDateLine) run(row, w.colFirst2, w.colCount2);
      }
      break;
    }
    case RegionKind::Point:
      // One single-cell run for each candidate, with the home cell first when the point lies
      // inside the grid.
      for (const PointCandidate& c : region.candidates) run(c.cell.row, c.cell.column, 1);
      break;
    case RegionKind::Polygon:
      forEachCoverRun(region, run);
      break;
  }
}

bool regionReads(const Region& region, int32_t row, int32_t column) {
  switch (region.kind) {
    case RegionKind::Box:
      return windowHolds(region.frame, row, column);
    case RegionKind::Point:
      // A linear scan; a point's candidates are the cells within about 111 km.
      return std::any_of(region.candidates.begin(), region.candidates.end(), [&](const PointCandidate& c) {
        return c.cell.row == row && (column == 0 || c.cell.column == column);
      });
    case RegionKind::Polygon:
      return polygonReads(region, row, column);
  }
  return false;
}

void chooseRegionCells(std::vector<Region>& regions, const std::function<bool(GridCell cell)>& usable) {
  for (Region& region : regions) {
    switch (region.kind) {
      case RegionKind::Box:
        break;
      case RegionKind::Point:
        choosePointCell(region, usable);
        break;
      case RegionKind::Polygon:
        break;  // its covered cells with values are its land
    }
  }
}

void forEachKeptCell(const Region& region, const std::function<void(int32_t row, int32_t column)>& cell) {
  switch (region.kind) {
    case RegionKind::Box:
      forEachWindowCell(region.frame, [&](int32_t row, int32_t column, bool) { cell(row, column); });
      break;
    case RegionKind::Point:
      if (region.hasCell) cell(region.chosen.row, region.chosen.column);
      break;
    case RegionKind::Polygon:
      for (const CellCover& c : region.covers) cell(c.row, c.column);
      break;
  }
}

void coverFrameCells(const Region& region, std::vector<RegionCell>& cells) {
  switch (region.kind) {
    case RegionKind::Box:
    case RegionKind::Point:
      break;  // every cell of the frame lies wholly inside the region
    case RegionKind::Polygon:
      coverPolygonCells(region, cells);
      break;
  }
}

// The kind's own line comes first, then the share outside the grid after a semicolon.
std::string resolutionText(const Region& region, const Grid&, const GridCentres& centres) {
  std::string text;
  switch (region.kind) {
    case RegionKind::Box:
      text = boxResolutionText(region, centres);
      break;
    case RegionKind::Point:
      text = pointResolutionText(region, centres);
      break;
    case RegionKind::Polygon:
      text = polygonResolutionText(region, centres);
      break;
  }
  // A point says where it lies itself.
  if (const std::string outside = outsideText(region); !outside.empty() && region.kind != RegionKind::Point) {
    text += "; " + outside;
  }
  return text;
}

void describeRegion(const Region& region, const Grid&, const GridCentres& centres, RegionData& data) {
  switch (region.kind) {
    case RegionKind::Box:
      describeBox(region, data);
      break;
    case RegionKind::Point:
      describePoint(region, centres, data);
      break;
    case RegionKind::Polygon:
      describePolygon(region, data);
      break;
  }
  data.outsideShare = region.outsideShare;
  // A region wholly outside the grid replaces the kind's own no-land warning, such as a polygon's
  // "holds no land cell". describePoint words its own outside case, so points are left out here.
  if (region.outsideShare >= 1 && region.kind != RegionKind::Point) {
    data.noLandWarning = "has no cell: " + outsideText(region);
    data.emptyNote = "outside the data's grid";
  } else if (region.outsideShare > 0 && region.kind != RegionKind::Point) {
    // A region only partly outside gets a separate warning that names it, and its files are still
    // written.
    data.outsideWarning = "region " + region.name + ": " + outsideText(region) + "; its files hold the part inside";
  }
}
