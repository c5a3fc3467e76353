#include "picture/region_page.h"

#include <algorithm>
#include <cmath>

#include "picture/region_chart.h"
#include "picture/region_text.h"
#include "picture/svg_text.h"

namespace {

constexpr double kMapLeft = 64;
constexpr double kMapTop = 46;
constexpr double kMapMaxWidth = 600;
constexpr double kMapMaxHeight = 380;
constexpr double kLegendLeft = 700;
// The legend's heading and its rows: eleven classes, land outside the region, sea, land without a
// value, and the outline; in one column beside the map, or in three below a wide one.
constexpr int kLegendRows = 15;
constexpr double kLegendHeading = 24;
constexpr double kLegendRowHeight = 19;
constexpr double kLegendColumnWidth = 270;
// A map at least this much wider than high gets the whole width of the page, the legend below it.
constexpr double kWideMap = 1.6;
constexpr double kWideMapMaxWidth = 820;
constexpr double kChartLeft = 70;

}  // namespace

RegionPage regionPageLayout(const RegionData& region, const RegionMean& mean) {
  RegionPage page;
  // The titles and the figures at their natural width, in as many lines as they need: a long name
  // pushes what is below it down.
  constexpr double kRightMargin = 10;
  page.mapTitle = wrapText(mapTitleText(region), kTitleFontSize, true, kPageWidth - kMapLeft - kRightMargin);
  page.chartTitle = wrapText(chartTitleText(region), kTitleFontSize, true, kPageWidth - kChartLeft - kRightMargin);
  page.figures = wrapText(figuresText(region, mean), kFiguresFontSize, false, kPageWidth - kChartLeft - kRightMargin);
  const double titleExtra = kTitleLineHeight * static_cast<double>(page.mapTitle.size() - 1);
  const double chartTitleExtra = kTitleLineHeight * static_cast<double>(page.chartTitle.size() - 1);
  const double figuresExtra = kFiguresLineHeight * static_cast<double>(page.figures.size() - 1);

  page.mapTitleBaseline = 26;
  const double mapTop = kMapTop + titleExtra;
  page.map = regionMapFrame(region, kMapLeft, mapTop, kMapMaxWidth, kMapMaxHeight);
  const GeoBox& area = page.map.area;
  const bool wide = area.east - area.west >= kWideMap * (area.north - area.south);
  if (wide) page.map = regionMapFrame(region, kMapLeft, mapTop, kWideMapMaxWidth, kMapMaxHeight);
  // Below the map: its longitude labels and, for a point without a land cell, the note that says so.
  const double mapBottom = mapTop + mapHeight(page.map) + 26 + (showsEmptyNote(region) ? 20 : 0);
  page.legendColumnWidth = kLegendColumnWidth;
  page.legendRowHeight = kLegendRowHeight;
  double sectionBottom = 0;
  if (wide) {
    page.legendLeft = kMapLeft;
    page.legendTop = mapBottom + 8;
    page.legendRowsPerColumn = (kLegendRows + 2) / 3;
    sectionBottom = page.legendTop + kLegendHeading + page.legendRowsPerColumn * kLegendRowHeight + 10;
  } else {
    page.legendLeft = kLegendLeft;
    page.legendTop = mapTop;
    page.legendRowsPerColumn = kLegendRows;
    sectionBottom = std::max(mapBottom, mapTop + kLegendHeading + kLegendRows * kLegendRowHeight) + 14;
  }

  double largest = 0;
  for (const double m : mean.mean)
    if (std::isfinite(m)) largest = std::max(largest, std::fabs(m));
  ChartFrame& chart = page.chart;
  chart.valueLimit = std::max(4.0, std::ceil(largest));
  chart.yrmin = region.yrmin;
  chart.yearCount = region.yearCount;
  page.chartTitleBaseline = sectionBottom + 22;
  chart.left = kChartLeft;
  chart.top = sectionBottom + 36 + chartTitleExtra;
  chart.width = 800;
  chart.height = 220;
  page.figuresBaseline = chart.top + chart.height + 78;
  page.height = page.figuresBaseline + 16 + figuresExtra;
  return page;
}
