// A box: the cells whose centres it holds, its four edges included, on any grid.
#include <algorithm>
#include <cmath>

#include "regions/region_kinds.h"
#include "text/number_text.h"

namespace {

// A centre this share of the spacing away from an edge lies on it: the rounding of coordinates read
// from a file, never a cell's worth.
constexpr double kOnEdge = 1e-6;

// How far east of `west` the longitude `lon` lies, in [0, 360); a hair west of it counts as on it.
double eastOfWest(double lon, double west, double tolerance) {
  double d = std::fmod(lon - west, 360.0);
  if (d < 0) d += 360.0;
  if (d > 360.0 - tolerance) d -= 360.0;
  return d;
}

// The box's width eastwards from its west edge: across the 180-degree meridian when west > east.
double boxWidth(const BoxBounds& box) {
  return box.lonMin > box.lonMax ? box.lonMax - box.lonMin + 360.0 : box.lonMax - box.lonMin;
}

// How much of [from, to] lies within [low, high], as a share of its length; for a span of no length,
// whether it lies within.
double overlapShare(double from, double to, double low, double high) {
  const double overlap = std::min(to, high) - std::max(from, low);
  if (to - from <= 0) return from >= low && from <= high ? 1.0 : 0.0;
  return std::clamp(overlap / (to - from), 0.0, 1.0);
}

// The share of the box's area outside the grid's cells.
double boxOutsideShare(const BoxBounds& box, const Grid& grid, const GridCentres& centres) {
  const double north = std::max(centres.latEdges.front(), centres.latEdges.back());
  const double south = std::min(centres.latEdges.front(), centres.latEdges.back());
  const double latShare = overlapShare(box.latMin, box.latMax, south, north);
  double lonShare = 1.0;
  if (!grid.global) {
    // The grid's stretch of longitude against the box's, taken round the globe either way.
    const double west = centres.lonEdges.front(), east = centres.lonEdges.back();
    const double width = boxWidth(box);
    lonShare = 0.0;
    for (const double turn : {-360.0, 0.0, 360.0}) {
      const double from = box.lonMin + turn, to = from + width;
      lonShare += width > 0 ? std::max(0.0, std::min(to, east) - std::max(from, west)) / width
                            : (from >= west && from <= east ? 1.0 : 0.0);
    }
    lonShare = std::min(lonShare, 1.0);
  }
  return 1.0 - latShare * lonShare;
}

// The neighbouring centres on either side of `value` along an axis (latitudes, or longitudes taken
// round the globe), as text for the hint of a box that falls between them.
std::string centresAround(const std::vector<double>& axis, double value, bool longitude) {
  size_t below = 0, above = 0;
  double belowBy = INFINITY, aboveBy = INFINITY;
  for (size_t i = 1; i < axis.size(); ++i) {
    const double by = longitude ? eastOf(axis[i], value) : axis[i] - value;
    if (by <= 0 && -by < belowBy) below = i, belowBy = -by;
    if (by >= 0 && by < aboveBy) above = i, aboveBy = by;
  }
  std::string text;
  for (const size_t i : {below, above}) {
    if (i == 0 || (i == above && above == below)) continue;
    text += (text.empty() ? "" : " and ") + exactNumber(longitude ? outputLongitude(axis[i]) : axis[i]);
  }
  return text;
}

}  // namespace

bool resolveBox(Region& region, const Grid& grid, const GridCentres& centres, std::string& problem) {
  const BoxBounds& box = region.box;
  SelectionWindow& w = region.frame;
  w = SelectionWindow{};
  const double latTolerance = kOnEdge * grid.dLat, lonTolerance = kOnEdge * grid.dLon;
  // Rows: latitudes fall from row 1 on.
  for (int32_t r = 1; r <= grid.rows; ++r) {
    if (centres.lat[r] > box.latMax + latTolerance || centres.lat[r] < box.latMin - latTolerance) continue;
    if (w.rowFirst == 0) w.rowFirst = r;
    w.rowLast = r;
  }
  w.rowCount = w.rowFirst == 0 ? 0 : w.rowLast - w.rowFirst + 1;
  if (w.rowFirst == 0) w.rowFirst = grid.rows + 1;

  // Columns: those east of the west edge by no more than the box's width. On the grid's column order
  // they make one run, or two at its ends (a box across the grid's edge), listed as the dialog lists a
  // box across the 180-degree meridian: segment 1 from the grid's west end, segment 2 up to its east end.
  const double width = boxWidth(box);
  std::vector<uint8_t> inside(static_cast<size_t>(grid.columns) + 2, 0);
  for (int32_t c = 1; c <= grid.columns; ++c) {
    const double d = eastOfWest(centres.lon[c], box.lonMin, lonTolerance);
    inside[c] = width >= 360.0 - lonTolerance || (d >= -lonTolerance && d <= width + lonTolerance);
  }
  int32_t prefix = 0;  // columns 1..prefix are inside
  while (prefix < grid.columns && inside[prefix + 1]) ++prefix;
  int32_t suffix = grid.columns + 1;  // columns suffix..columns are inside
  while (suffix > prefix + 1 && inside[suffix - 1]) --suffix;
  if (grid.global && box.lonMin > box.lonMax) {
    // Given across the meridian on a grid round the globe: segment 1 holds the columns up to the east
    // edge, segment 2 those from the west edge on, however the two meet.
    int32_t last1 = 0;
    while (last1 < prefix && centres.lon[last1 + 1] <= box.lonMax + lonTolerance) ++last1;
    suffix = std::min(suffix, last1 + 1);
    while (suffix <= grid.columns && !inside[suffix]) ++suffix;
    prefix = last1;
  }
  int32_t first = 0, last = -1;  // a run between them, if any
  for (int32_t c = prefix + 1; c < suffix; ++c) {
    if (!inside[c]) continue;
    if (first == 0) first = c;
    last = c;
  }
  const bool acrossTheGridsEdge = (grid.global && box.lonMin > box.lonMax) || (prefix > 0 && suffix <= grid.columns);
  if (acrossTheGridsEdge && first == 0) {
    w.crossesDateLine = true;
    w.colFirst = 1;
    w.colLast = prefix;
    w.colCount1 = prefix;
    w.colFirst2 = suffix;
    w.colLast2 = grid.columns;
    w.colCount2 = grid.columns - suffix + 1;
  } else {
    // One run: the prefix, the suffix or one in between (the runs at the ends are empty then).
    if (prefix > 0) first = 1, last = prefix;
    if (suffix <= grid.columns) first = suffix, last = grid.columns;
    if (first == 0) first = grid.columns + 1;
    w.colFirst = first;
    w.colLast = std::max(last, 0);
    w.colCount1 = std::max(0, last - first + 1);
  }
  region.cellsDefined = windowCells(w);
  region.outsideShare = boxOutsideShare(box, grid, centres);
  if (region.cellsDefined > 0 || region.outsideShare >= 1) return true;

  // On the grid, between its centres: the user's to fix, so the hint names where the centres lie.
  std::string missing;
  if (w.rowCount == 0) {
    missing = "no row (the nearest lie at latitudes " +
              centresAround(centres.lat, (box.latMin + box.latMax) / 2, false) + ")";
  }
  if (w.colCount1 + w.colCount2 == 0) {
    missing += (missing.empty() ? "no column" : " and no column") + std::string(" (the nearest lie at longitudes ") +
               centresAround(centres.lon, box.lonMin + width / 2, true) + ")";
  }
  problem = region.origin + " " + region.name + ": the box holds no cell centre: the data's grid has a centre every " +
            shortNumber(grid.dLat) + " degrees of latitude and " + shortNumber(grid.dLon) +
            " of longitude, and the box reaches " + missing + "; widen it to reach one";
  return false;
}

void describeBox(const Region& region, RegionData& data) {
  const BoxBounds& box = region.box;
  data.kind = "box";
  data.place = "box " + latitudeLabel(box.latMax) + " to " + latitudeLabel(box.latMin) + ", " +
               longitudeLabel(box.lonMin) + " to " + longitudeLabel(box.lonMax);
  data.input = {{"north", box.latMax, false},
                {"south", box.latMin, false},
                {"east", box.lonMax, false},
                {"west", box.lonMin, false}};
  data.noLandWarning = "holds no land cell";
  data.netcdfAttributes = {{"region_north", box.latMax, false},
                           {"region_south", box.latMin, false},
                           {"region_west", box.lonMin, false},
                           {"region_east", box.lonMax, false}};
}

std::string boxResolutionText(const Region& region, const GridCentres& centres) {
  const BoxBounds& box = region.box;
  return region.name + ": box " + shortNumber(box.latMax) + "," + shortNumber(box.latMin) + "," +
         shortNumber(box.lonMax) + "," + shortNumber(box.lonMin) + ": " + windowText(region.frame, centres) + ", " +
         std::to_string(region.cellsDefined) + " cells defined" +
         (cellsOnBothSides(region.frame) ? ", crosses the 180-degree meridian" : "");
}
