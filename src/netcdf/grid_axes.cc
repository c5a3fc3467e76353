/*
 * Turns a file's latitude and longitude values into the engine's north-to-south, west-to-east grid
 * and a map back to file indices, then gives cell centres and edges in engine order. makeNcGrid
 * checks each axis with regularAxis, unwraps longitudes that wrap round, and picks flips and a
 * column shift. ncGridCentres follows that grid and map through fileRowOf and fileColumnOf, taking
 * edges from the file's bounds where they are consistent.
 */
#include "netcdf/grid_axes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace {

std::string number(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

struct Axis {
  double first = 0;  // the first value, as the file gives it
  double step = 0;   // signed: negative when the values decrease
};

// A step's share a value may be off its place, plus two single-precision roundings of the value
// itself: float coordinates of a fine grid far from 0 are off by more than 1e-4 of a step.
double tolerance(double step, double value) { return 1e-4 * std::fabs(step) + 2.4e-7 * std::fabs(value); }

// The step is the mean from the two ends alone: 0.25, 0.75, 1.25 gives (1.25 - 0.25) / 2 = 0.5,
// and each value must then lie within tolerance of first + i * step. A single value shows no step,
// so it takes singleStep, which must be positive and finite.
bool regularAxis(const std::vector<double>& values, double singleStep, const std::string& what, Axis& axis,
                 std::string& error) {
  const size_t n = values.size();
  for (size_t i = 0; i < n; ++i) {
    if (!std::isfinite(values[i])) {
      error = what + " has a value that is not a number (value " + std::to_string(i + 1) + ")";
      return false;
    }
  }
  axis.first = values[0];
  if (n == 1) {
    if (!(singleStep > 0) || !std::isfinite(singleStep)) {
      error = what + " has a single value and no bounds to tell its spacing";
      return false;
    }
    axis.step = singleStep;
    return true;
  }
  axis.step = (values[n - 1] - values[0]) / static_cast<double>(n - 1);
  // Equal ends give a zero mean step whatever lies between them, and no grid can have that
  // spacing.
  if (axis.step == 0) {
    error = what + " repeats its first value " + number(values[0]);
    return false;
  }
  for (size_t i = 1; i < n; ++i) {
    const double expected = values[0] + static_cast<double>(i) * axis.step;
    if (std::fabs(values[i] - expected) > tolerance(axis.step, expected)) {
      error = what + " is not evenly spaced: value " + std::to_string(i + 1) + " is " + number(values[i]) + " after " +
              number(values[i - 1]) + " (a step of " + number(values[i] - values[i - 1]) + " where " +
              number(axis.step) + " is the mean)";
      return false;
    }
  }
  return true;
}

}  // namespace

bool makeNcGrid(const double* lats, size_t latCount, double latStep, const double* lons, size_t lonCount,
                double lonStep, const std::string& fileName, NcGrid& grid, NcGridMap& map, std::string& note,
                std::string& error) {
  const std::string latWhat = "the latitude axis of " + fileName;
  const std::string lonWhat = "the longitude axis of " + fileName;
  if (latCount == 0 || lonCount == 0) {
    error = (latCount == 0 ? latWhat : lonWhat) + " is empty";
    return false;
  }
  // Rows and columns are held as int32_t, so longer axes are refused before the casts below.
  constexpr size_t kMaxCount = static_cast<size_t>(std::numeric_limits<int32_t>::max());
  if (latCount > kMaxCount || lonCount > kMaxCount) {
    error = (latCount > kMaxCount ? latWhat : lonWhat) + " is too long";
    return false;
  }

  std::vector<double> values(lats, lats + latCount);
  Axis lat;
  if (!regularAxis(values, latStep, latWhat, lat, error)) return false;
  // The poles are tested on the ends the mean step predicts, which regularAxis has held to the
  // real ends; the slack lets float values such as 90.00001 pass.
  const double last = lat.first + static_cast<double>(latCount - 1) * lat.step;
  const double north = std::max(lat.first, last);
  const double south = std::min(lat.first, last);
  const double slack = tolerance(lat.step, 90.0);
  if (north > 90.0 + slack || south < -90.0 - slack) {
    error = latWhat + " goes beyond the poles (" + number(south) + " .. " + number(north) + ")";
    return false;
  }

  // A global axis may wrap round inside the file (.. 359.75, 0.25 ..): whole turns are added back so
  // its values increase (or decrease) throughout.
  values.assign(lons, lons + lonCount);
  double turns = 0;
  // Each value is compared with the previous unwrapped one: 359.75 followed by 0.25 jumps by
  // -359.5, so 360 is added to it and every later value, giving 360.25.
  for (size_t i = 1; i < lonCount; ++i) {
    const double raw = lons[i] + turns;
    if (raw - values[i - 1] < -180.0) turns += 360.0;
    if (raw - values[i - 1] > 180.0) turns -= 360.0;
    values[i] = lons[i] + turns;
  }
  Axis lon;
  if (!regularAxis(values, lonStep, lonWhat, lon, error)) return false;
  const double dLon = std::fabs(lon.step);
  // One step per column: 720 values 0.5 apart span exactly 360 and are marked global below;
  // anything wider would repeat a longitude.
  const double span = static_cast<double>(lonCount) * dLon;
  const double spanSlack = 1e-3 * dLon;
  if (span > 360.0 + spanSlack) {
    error = lonWhat + " covers more than 360 degrees (" + std::to_string(lonCount) + " x " + number(dLon) + ")";
    return false;
  }

  grid = {};
  map = {};
  note.clear();
  grid.rows = static_cast<int32_t>(latCount);
  grid.columns = static_cast<int32_t>(lonCount);
  grid.northLat = north;
  grid.dLat = std::fabs(lat.step);
  grid.dLon = dLon;
  grid.global = std::fabs(span - 360.0) <= spanSlack;
  // A single latitude has no direction, its step coming from the bounds, so it is never flipped.
  map.rowsFlipped = latCount > 1 && lat.step > 0;
  map.columnsFlipped = lon.step < 0;
  if (map.rowsFlipped) note = "rows south to north, turned round";
  if (map.columnsFlipped) note += std::string(note.empty() ? "" : ", ") + "columns east to west, turned round";

  const double westmost = map.columnsFlipped ? values[lonCount - 1] : values[0];
  const double slackLon = tolerance(dLon, westmost);
  if (grid.global) {
    // Column 1 is the first centre at or east of -180: the westmost centre moved by whole steps.
    const double steps = std::floor((westmost + 180.0 + slackLon) / dLon);
    grid.westLon = westmost - steps * dLon;
    const int64_t columns = grid.columns;
    // Worked: westmost 0.25 and dLon 0.5 give floor(180.25 / 0.5) = 360 steps and westLon -179.75;
    // the shift of -360 mod 720 = 360 makes engine column 1 the file's 361st value from the west,
    // 180.25. The slack keeps a centre a rounding west of -180 as column 1.
    const int64_t shift = ((-static_cast<int64_t>(steps)) % columns + columns) % columns;
    map.columnShift = static_cast<int32_t>(shift);
  } else {
    // Only whole turns move a regional grid: 190.25 gives floor(370.25 / 360) = 1 and becomes
    // -169.75, while 170.25 stays put.
    grid.westLon = westmost - 360.0 * std::floor((westmost + 180.0 + slackLon) / 360.0);
  }
  if (grid.westLon != westmost) {
    const double width = static_cast<double>(lonCount - 1) * dLon;
    note += std::string(note.empty() ? "" : ", ") + "longitudes " + number(westmost) + " .. " +
            number(westmost + width) + " taken as " + number(grid.westLon) + " .. " + number(grid.westLon + width);
  }
  return true;
}

namespace {

// The edges from a file's bounds, `bounds[2 * fileIndex(i)]` and the next for engine cell i (1..n),
// moved by `shift(i)`: true when they hold their centres and meet their neighbours', the edges then in
// `edges` (n + 1, running the way the centres run).
template <typename FileIndex, typename Shift>
bool edgesFromBounds(const std::vector<double>& centres, const std::vector<double>& bounds, FileIndex fileIndex,
                     Shift shift, bool falling, std::vector<double>& edges) {
  // centres is 1-based like the engine's rows and columns, so index 0 is unused.
  const size_t n = centres.size() - 1;
  if (bounds.size() != 2 * n || n == 0) return false;
  edges.assign(n + 1, 0.0);
  for (size_t i = 1; i <= n; ++i) {
    const size_t at = 2 * static_cast<size_t>(fileIndex(i));
    const double low = std::min(bounds[at], bounds[at + 1]) + shift(i);
    const double high = std::max(bounds[at], bounds[at + 1]) + shift(i);
    if (!(low <= centres[i] && centres[i] <= high)) return false;
    const double before = falling ? high : low, after = falling ? low : high;
    // Neighbouring bounds must be exactly equal; otherwise the whole axis is refused.
    if (i > 1 && edges[i - 1] != before) return false;
    edges[i - 1] = before;
    edges[i] = after;
  }
  return true;
}

}  // namespace

void ncGridCentres(const NcGrid& grid, const NcGridMap& map, const double* lats, const double* lons,
                   const std::vector<double>& latBounds, const std::vector<double>& lonBounds, GridCentres& out) {
  out.lat.assign(static_cast<size_t>(grid.rows) + 1, 0.0);
  out.lon.assign(static_cast<size_t>(grid.columns) + 1, 0.0);
  std::vector<double> turns(static_cast<size_t>(grid.columns) + 1, 0.0);
  for (int32_t r = 1; r <= grid.rows; ++r) out.lat[r] = lats[fileRowOf(grid, map, r)];
  for (int32_t c = 1; c <= grid.columns; ++c) {
    const double raw = lons[fileColumnOf(grid, map, c)];
    const double expected = grid.westLon + grid.dLon * (c - 1);
    // The whole turns that bring the file's centre to where column c is expected: raw 359.75
    // expected at -0.25 gives -360; the same turns move that cell's bounds below.
    turns[c] = 360.0 * std::round((expected - raw) / 360.0);
    out.lon[c] = raw + turns[c];
  }
  const auto row = [&](size_t r) { return fileRowOf(grid, map, static_cast<int64_t>(r)); };
  const auto column = [&](size_t c) { return fileColumnOf(grid, map, static_cast<int64_t>(c)); };
  // Without consistent bounds, edgesBetween gets the signed step, negative for latitudes because
  // rows run southwards.
  if (!edgesFromBounds(
          out.lat, latBounds, row, [](size_t) { return 0.0; }, true, out.latEdges)) {
    edgesBetween(out.lat, -grid.dLat, out.latEdges);
  }
  if (!edgesFromBounds(
          out.lon, lonBounds, column, [&](size_t c) { return turns[c]; }, false, out.lonEdges)) {
    edgesBetween(out.lon, grid.dLon, out.lonEdges);
  }
}
