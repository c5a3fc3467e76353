#include "picture/map_frame.h"

#include <algorithm>
#include <cmath>

namespace {

// Degrees taken down or up to the nearest line of the grid's cells (the lines lie every `step` from
// `edge`), so that a map shows every cell whole or not at all.
double floorToLine(double degrees, double step, double edge) {
  const double offset = std::fmod(edge, step);
  return std::floor((degrees - offset) / step + 1e-9) * step + offset;
}
double ceilToLine(double degrees, double step, double edge) {
  const double offset = std::fmod(edge, step);
  return std::ceil((degrees - offset) / step - 1e-9) * step + offset;
}

}  // namespace

double gridNorthEdge(const Grid& grid) { return grid.northLat + grid.dLat / 2; }
double gridWestEdge(const Grid& grid) { return grid.westLon - grid.dLon / 2; }

GeoBox regionExtent(const RegionData& region) {
  GeoBox box;
  if (region.cells.empty()) {
    if (region.marker) return {region.marker->lon, region.marker->lon, region.marker->lat, region.marker->lat};
    return box;
  }
  const int32_t columns = region.colCount1 + region.colCount2;
  const RegionCell& northWest = region.cells.front();
  const RegionCell& southEast = region.cells.back();
  const Grid& grid = region.grid;
  box.north = gridNorthEdge(grid) - grid.dLat * (northWest.row - 1);
  box.south = gridNorthEdge(grid) - grid.dLat * southEast.row;
  // Across the meridian the western part is segment 2, at the end of each row; it starts the map.
  const bool oneCell = region.cells.size() == 1 || columns <= 0;
  const RegionCell& westmost = !oneCell && region.colCount2 > 0 ? region.cells[region.colCount1] : region.cells.front();
  const RegionCell& eastmost = oneCell                ? region.cells.front()
                               : region.colCount1 > 0 ? region.cells[region.colCount1 - 1]
                                                      : region.cells[columns - 1];
  box.west = gridWestEdge(grid) + grid.dLon * (westmost.column - 1);
  box.east = gridWestEdge(grid) + grid.dLon * eastmost.column;
  if (box.east <= box.west) box.east += 360.0;
  return box;
}

double mapX(const MapFrame& frame, double lon) {
  double x = std::fmod(lon - frame.area.west, 360.0);
  if (x < 0) x += 360.0;
  // The east edge of a frame all round the globe is its west edge again; keep it at the east.
  if (x == 0 && lon > frame.area.west) x = 360.0;
  return frame.left + x * frame.scale;
}

MapFrame regionMapFrame(const RegionData& region, double left, double top, double maxWidth, double maxHeight) {
  const GeoBox extent = regionExtent(region);
  const Grid& grid = region.grid;
  const double west = gridWestEdge(grid);
  const double north = gridNorthEdge(grid);
  const auto floorLon = [&](double lon) { return floorToLine(lon, grid.dLon, west); };
  const auto ceilLon = [&](double lon) { return ceilToLine(lon, grid.dLon, west); };
  const auto floorLat = [&](double lat) { return floorToLine(lat, grid.dLat, north); };
  const auto ceilLat = [&](double lat) { return ceilToLine(lat, grid.dLat, north); };
  GeoBox area;
  if (region.mapMargin > 0) {
    const double margin = region.mapMargin;
    area = {floorLon(extent.west - margin), ceilLon(extent.east + margin), floorLat(extent.south - margin),
            ceilLat(extent.north + margin)};
  } else {
    const double width = extent.east - extent.west;
    const double height = extent.north - extent.south;
    const double margin =
        ceilToLine(std::clamp(0.15 * std::max(width, height), 1.0, 10.0), std::min(grid.dLon, grid.dLat), 0);
    area = {floorLon(extent.west - margin), ceilLon(extent.east + margin), floorLat(extent.south - margin),
            ceilLat(extent.north + margin)};
    if (area.east - area.west > 360.0) {
      // No cell is shown twice: a region that nearly circles the globe gets the rest of it as margin.
      area.west = width >= 360.0 ? floorLon(extent.west) : floorLon(extent.west - (360.0 - width) / 2.0);
      area.east = area.west + 360.0;
    }
  }
  area.south = std::max(area.south, -90.0);
  area.north = std::min(area.north, 90.0);
  MapFrame frame;
  frame.area = area;
  frame.scale = std::min(maxWidth / (area.east - area.west), maxHeight / (area.north - area.south));
  frame.left = left;
  frame.top = top;
  return frame;
}
