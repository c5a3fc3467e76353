#include "picture/map_frame.h"

#include <algorithm>
#include <cmath>

namespace {

double floorHalf(double degrees) { return std::floor(degrees * 2.0 + 1e-9) / 2.0; }
double ceilHalf(double degrees) { return std::ceil(degrees * 2.0 - 1e-9) / 2.0; }

}  // namespace

GeoBox regionExtent(const RegionData& region) {
  GeoBox box;
  if (region.cells.empty()) {
    if (region.isPoint) return {region.pointLon, region.pointLon, region.pointLat, region.pointLat};
    box = {region.west, region.east, region.south, region.north};
    if (box.east <= box.west) box.east += 360.0;
    return box;
  }
  const int32_t columns = region.columnCount1 + region.columnCount2;
  const RegionCell& northWest = region.cells.front();
  const RegionCell& southEast = region.cells.back();
  box.north = 90.0 - 0.5 * (northWest.row - 1);
  box.south = 90.0 - 0.5 * southEast.row;
  // Across the meridian the western part is segment 2, at the end of each row; it starts the map.
  const bool oneCell = region.isPoint || columns <= 0;
  const RegionCell& westmost =
      !oneCell && region.columnCount2 > 0 ? region.cells[region.columnCount1] : region.cells.front();
  const RegionCell& eastmost = oneCell                     ? region.cells.front()
                               : region.columnCount1 > 0 ? region.cells[region.columnCount1 - 1]
                                                         : region.cells[columns - 1];
  box.west = -180.0 + 0.5 * (westmost.column - 1);
  box.east = -180.0 + 0.5 * eastmost.column;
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
  GeoBox area;
  if (region.isPoint) {
    area = {floorHalf(extent.west - 2.0), ceilHalf(extent.east + 2.0), floorHalf(extent.south - 2.0),
            ceilHalf(extent.north + 2.0)};
  } else {
    const double width = extent.east - extent.west;
    const double height = extent.north - extent.south;
    const double margin = ceilHalf(std::clamp(0.15 * std::max(width, height), 1.0, 10.0));
    area = {floorHalf(extent.west - margin), ceilHalf(extent.east + margin), floorHalf(extent.south - margin),
            ceilHalf(extent.north + margin)};
    if (area.east - area.west > 360.0) {
      // No cell is shown twice: a region that nearly circles the globe gets the rest of it as margin.
      area.west = width >= 360.0 ? floorHalf(extent.west) : floorHalf(extent.west - (360.0 - width) / 2.0);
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
