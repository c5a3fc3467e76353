// A point: the cell whose square holds it, or, when that is sea, the nearest land cell within reach.
#include <algorithm>
#include <cmath>

#include "regions/region_kinds.h"
#include "text/number_text.h"

namespace {

int32_t wrapColumn(const Grid& grid, int32_t column) { return (column - 1 + grid.columns * 2) % grid.columns + 1; }

}  // namespace

void resolvePoint(Region& region, const Grid& grid) {
  // Squares have edges halfway between the centres: row r spans northEdge - dLat r .. northEdge -
  // dLat (r - 1), and likewise for columns. On an edge the northern, then the western square takes the
  // point; on a grid round the globe its west and east edges are one meridian, the east edge of the
  // last column.
  const double northEdge = grid.northLat + grid.dLat / 2;
  const double westEdge = grid.westLon - grid.dLon / 2;
  const int32_t row =
      std::clamp(static_cast<int32_t>(std::ceil((northEdge - region.pointLat) / grid.dLat)), 1, grid.rows);
  double lon = region.pointLon;
  // A grid whose columns go on past 180 takes the point's longitude there too.
  if (lon < westEdge) lon += 360.0;
  int32_t column = static_cast<int32_t>(std::ceil((lon - westEdge) / grid.dLon));
  if (column < 1 && grid.global) column = grid.columns;
  const GridCell home{row, grid.global ? std::min(column, grid.columns) : column};
  // Off a grid that does not cover the whole globe, the point has no cell of its own.
  const bool homeInside = home.column >= 1 && home.column <= grid.columns &&
                          std::fabs(region.pointLat - cellLat(grid, row)) <= grid.dLat / 2;
  region.homeInside = homeInside;
  region.cellsDefined = homeInside ? 1 : 0;
  region.outsideShare = homeInside ? 0.0 : 1.0;

  // Rows within reach lie at most the reach away in latitude; along a row, the reach in longitude
  // widens towards the poles, so near them every column of the row is looked at.
  const double reachDegrees = kPointReachDegrees;
  region.candidates.clear();
  const int32_t rowSpan = static_cast<int32_t>(std::ceil(reachDegrees / grid.dLat)) + 1;
  const int32_t halfGrid = grid.columns / 2;
  for (int32_t r = std::max(1, row - rowSpan); r <= std::min(grid.rows, row + rowSpan); ++r) {
    const double nearestLat = std::max(std::fabs(region.pointLat), std::fabs(cellLat(grid, r)));
    const double cosine = std::cos(std::min(90.0, nearestLat + reachDegrees) * 3.14159265358979323846 / 180.0);
    const int32_t columnSpan =
        cosine < 1e-3 ? halfGrid
                      : std::min(halfGrid, static_cast<int32_t>(std::ceil(reachDegrees / cosine / grid.dLon)) + 1);
    for (int32_t dc = -columnSpan; dc <= columnSpan && dc < grid.columns - columnSpan; ++dc) {
      if (!grid.global && (home.column + dc < 1 || home.column + dc > grid.columns)) continue;
      const int32_t c = wrapColumn(grid, home.column + dc);
      const double d = distanceKm(region.pointLat, region.pointLon, cellLat(grid, r), cellLon(grid, c));
      if (d <= kPointReachKm) region.candidates.push_back({{r, c}, d});
    }
  }
  std::sort(region.candidates.begin(), region.candidates.end(), [&](const PointCandidate& a, const PointCandidate& b) {
    if (a.distanceKm != b.distanceKm) return a.distanceKm < b.distanceKm;
    if (a.cell.row != b.cell.row) return a.cell.row < b.cell.row;
    return eastOf(cellLon(grid, a.cell.column), region.pointLon) <
           eastOf(cellLon(grid, b.cell.column), region.pointLon);
  });
  // The home cell is looked at first whatever its distance: the point lies in it.
  if (!homeInside) return;
  region.candidates.insert(
      region.candidates.begin(),
      {home, distanceKm(region.pointLat, region.pointLon, cellLat(grid, home.row), cellLon(grid, home.column))});
}

std::string pointResolutionText(const Region& region, const GridCentres& centres) {
  const std::string head = region.name + ": point " + shortNumber(region.pointLat) + "," + shortNumber(region.pointLon);
  if (!region.homeInside) {
    return head + ": outside the data's grid; the nearest land of " + std::to_string(region.candidates.size()) +
           " cells " + kPointReachText + " (decided when the data are read)";
  }
  const PointCandidate& home = region.candidates.front();
  return head + ": cell row " + std::to_string(home.cell.row) + ", column " + std::to_string(home.cell.column) + " (" +
         shortNumber(outputLongitude(centres.lon[home.cell.column])) + ", " + shortNumber(centres.lat[home.cell.row]) +
         "), " + shortNumber(std::round(home.distanceKm * 10) / 10) + " km away; if it is sea, the nearest land of " +
         std::to_string(region.candidates.size() - 1) + " cells " + kPointReachText +
         " (decided when the data are read)";
}

namespace {

// "1901-1905", or "1901" for a span of one year.
std::string spanText(const RegionData& data) {
  const int32_t last = data.yrmin + data.yearCount - 1;
  std::string text = std::to_string(data.yrmin);
  if (last != data.yrmin) {
    text += '-';
    text += std::to_string(last);
  }
  return text;
}

// What the summary line says of where the point's cell lies, and what the warning and the map say of
// a point without one. In the text file a sea marker tells sea from land; in a netCDF file a cell is
// land when it has a value in the span, so the words speak of values there.
struct PointWords {
  std::string summary, without;
};

PointWords pointWords(const Region& region, const RegionData& data, const std::string& cellText) {
  const std::string reach = kPointReachText;
  const std::string span = spanText(data);
  PointWords words;
  if (region.hasCell) {
    // The first candidate is the cell the point lies in, when it lies in one.
    const bool moved = !region.homeInside ||
                       (!region.candidates.empty() && (region.candidates.front().cell.row != region.chosen.row ||
                                                       region.candidates.front().cell.column != region.chosen.column));
    if (!moved) {
      words.summary = "its cell: " + cellText;
    } else if (!region.homeInside) {
      words.summary = std::string("outside the data's grid: moved to the nearest ") +
                      (region.landByValues ? "cell with values in " + span : std::string("land cell")) + ", " +
                      cellText;
    } else if (region.landByValues) {
      words.summary = "its cell has no value in " + span + ": moved to the nearest cell with values, " + cellText;
    } else {
      words.summary = "its cell is sea: moved to the nearest land cell, " + cellText;
    }
    return words;
  }
  if (region.landByValues) {
    words.without = region.homeInside ? "no value in " + span + " in its cell or any cell " + reach + " of the point"
                                      : "no cell with a value in " + span + " " + reach + " of the point";
  } else {
    words.without = "no land cell " + reach + " of the point";
  }
  words.summary = (region.homeInside ? "" : "outside the data's grid, and ") + words.without;
  return words;
}

}  // namespace

void describePoint(const Region& region, const GridCentres& centres, RegionData& data) {
  data.kind = "point";
  data.place = "point " + latitudeLabel(region.pointLat) + ", " + longitudeLabel(region.pointLon);
  std::string cellText;
  if (region.hasCell) {
    const double lon = outputLongitude(centres.lon[region.chosen.column]);
    const double lat = centres.lat[region.chosen.row];
    data.place.append(" (cell ").append(latitudeLabel(lat)).append(", ").append(longitudeLabel(lon)).append(", ");
    appendNumber(data.place, region.distanceKm, 1);
    data.place.append(" km away)");
    cellText = latitudeLabel(lat) + " " + longitudeLabel(lon) + ", ";
    appendNumber(cellText, region.distanceKm, 1);
    cellText += " km from the point";
    data.chosen = ChosenCell{region.chosen.row, region.chosen.column, lon, lat, region.distanceKm};
  }
  data.input = {{"lat", region.pointLat, false}, {"lon", region.pointLon, false}};
  data.netcdfAttributes = {{"region_point_lat", region.pointLat, false}, {"region_point_lon", region.pointLon, false}};
  if (region.hasCell) data.netcdfAttributes.push_back({"region_point_distance_km", region.distanceKm, false});
  data.choosesCell = true;
  const PointWords words = pointWords(region, data, cellText);
  data.summaryNote = words.summary;
  data.marker = LonLat{region.pointLon, region.pointLat};
  data.mapMargin = 2.0;
  if (!region.hasCell) {
    const std::string outside = region.homeInside ? "" : "lies outside the data's grid, and ";
    data.emptyNote = words.without;
    data.noLandWarning = outside + "has " + words.without;
  }
}
