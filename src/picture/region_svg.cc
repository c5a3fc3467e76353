// The region's SVG page: its title, the map with its legend, the chart and the figures below it.
#include <cmath>

#include "picture/picture_files.h"
#include "picture/region_chart.h"
#include "picture/region_map.h"
#include "picture/region_page.h"
#include "picture/region_text.h"
#include "picture/svg_text.h"

std::string regionSvgText(const RegionData& region, const RegionMean& mean, const GridLandMask& mask) {
  const RegionPage page = regionPageLayout(region, mean);
  std::string out;
  out.reserve(1 << 16);
  const std::string place = regionPlaceText(region);
  const std::string span = regionSpanText(region);
  appendSvgStart(out, kPageWidth, std::ceil(page.height), region.name + ": " + place + ", " + span);
  appendTextLines(out, page.map.left, page.mapTitleBaseline, kTitleLineHeight, "font-weight=\"bold\" fill=\"#111111\"",
                  page.mapTitle, kTitleFontSize);
  appendRegionMap(out, region, mean, mask, page);
  appendRegionChart(out, mean, page);
  out.append("</svg>\n");
  return out;
}
