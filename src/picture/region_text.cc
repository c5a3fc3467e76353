#include "picture/region_text.h"

#include "picture/svg_text.h"

std::string regionPlaceText(const RegionData& region) {
  if (region.isPoint) return "point " + latitudeLabel(region.pointLat) + ", " + longitudeLabel(region.pointLon);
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
