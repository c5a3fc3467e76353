#include "picture/region_text.h"

#include "picture/svg_text.h"

std::string regionPlaceText(const RegionData& region) { return region.place; }

std::string regionSpanText(const RegionData& region) {
  std::string text;
  appendInt(text, region.firstYear);
  if (region.yearCount > 1) {
    text.append("\xE2\x80\x93");  // an en dash
    appendInt(text, region.firstYear + region.yearCount - 1);
  }
  return text;
}
