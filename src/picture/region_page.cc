#include "picture/region_page.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMapLeft = 64;
constexpr double kMapTop = 46;
constexpr double kMapMaxWidth = 600;
constexpr double kMapMaxHeight = 380;
constexpr double kLegendLeft = 700;
// The legend's heading and its rows: eleven classes, land outside the region, sea, land without a
// value, and the outline.
constexpr double kLegendHeight = 24 + 15 * 19;

}  // namespace

RegionPage regionPageLayout(const RegionData& region, const RegionMean& mean) {
  RegionPage page;
  page.mapTitleBaseline = 26;
  page.map = regionMapFrame(region, kMapLeft, kMapTop, kMapMaxWidth, kMapMaxHeight);
  page.legendLeft = kLegendLeft;
  page.legendTop = kMapTop;
  // Below the map: its longitude labels and, for a point without a land cell, the note that says so.
  const double mapBottom = kMapTop + mapHeight(page.map) + 26 + (region.isPoint && region.cells.empty() ? 20 : 0);
  const double sectionBottom = std::max(mapBottom, kMapTop + kLegendHeight) + 14;

  double largest = 0;
  for (const double m : mean.mean)
    if (std::isfinite(m)) largest = std::max(largest, std::fabs(m));
  ChartFrame& chart = page.chart;
  chart.valueLimit = std::max(4.0, std::ceil(largest));
  chart.firstYear = region.firstYear;
  chart.yearCount = region.yearCount;
  page.chartTitleBaseline = sectionBottom + 22;
  chart.left = 70;
  chart.top = sectionBottom + 36;
  chart.width = 800;
  chart.height = 220;
  page.figuresBaseline = chart.top + chart.height + 78;
  page.height = page.figuresBaseline + 16;
  return page;
}
