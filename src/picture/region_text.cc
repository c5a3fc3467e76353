#include "picture/region_text.h"

#include "picture/svg_text.h"

std::string regionPlaceText(const RegionData& region) {
  if (region.isPoint) {
    std::string text = "point " + latitudeLabel(region.pointLat) + ", " + longitudeLabel(region.pointLon);
    if (region.cells.empty()) return text;
    const RegionCell& cell = region.cells.front();
    text.append(" (cell ")
        .append(latitudeLabel(89.75 - 0.5 * (cell.row - 1)))
        .append(", ")
        .append(longitudeLabel(-179.75 + 0.5 * (cell.column - 1)))
        .append(", ");
    appendNumber(text, region.distanceKm, 1);
    return text.append(" km away)");
  }
  return "box " + latitudeLabel(region.north) + " to " + latitudeLabel(region.south) + ", " +
         longitudeLabel(region.west) + " to " + longitudeLabel(region.east);
}

std::string regionSpanText(const RegionData& region) {
  std::string text;
  appendInt(text, region.firstYear);
  if (region.yearCount > 1) {
    text.append("\xE2\x80\x93");  // an en dash
    appendInt(text, region.firstYear + region.yearCount - 1);
  }
  return text;
}
