/*
 * Builds the text pieces for a region's titles and SVG title from its name, its place and its span
 * of years.
 */
#include "picture/region_text.h"

#include <algorithm>

#include "picture/svg_text.h"

std::string regionPlaceText(const RegionData& region) { return region.place; }

std::string regionSpanText(const RegionData& region) {
  std::string text;
  appendInt(text, region.yrmin);
  // A single year is shown alone. Otherwise the first and last years are shown; for example, yrmin
  // 1901 with 120 years gives 1901 to 2020.
  if (region.yearCount > 1) {
    text.append("\xE2\x80\x93");  // an en dash
    appendInt(text, region.yrmin + region.yearCount - 1);
  }
  return text;
}

std::string mapTitleText(const RegionData& region) {
  return region.name + " \xE2\x80\x94 each cell's mean index, " + regionSpanText(region);
}

std::string chartTitleText(const RegionData& region) {
  return region.name + " \xE2\x80\x94 " + regionPlaceText(region) + ", " + regionSpanText(region) +
         ": monthly mean of its land cells";
}

bool showsEmptyNote(const RegionData& region) {
  // The note shows only when the region has one and keptCell accepts none of its cells.
  return !region.emptyNote.empty() && std::none_of(region.cells.begin(), region.cells.end(), keptCell);
}
