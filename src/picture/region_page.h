// Where the parts of a region's SVG page lie: the map with its legend at the top (beside it, or below a
// wide map), the chart of the region's mean below them, and a line of figures at the bottom.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/region_mean.h"
#include "picture/map_frame.h"
#include "regions/region_data.h"

inline constexpr double kPageWidth = 900;

struct ChartFrame {
  double left = 0, top = 0, width = 0, height = 0;  // the plot area in page pixels
  double valueLimit = 4;                            // the value axis runs from -valueLimit to +valueLimit
  int32_t yrmin = 0;
  int32_t yearCount = 0;
};

// The page position of a time (in years, e.g. 1901.5 for the middle of 1901) and of a value.
inline double chartX(const ChartFrame& c, double time) {
  return c.left + (time - c.yrmin) / (c.yearCount > 0 ? c.yearCount : 1) * c.width;
}
inline double chartY(const ChartFrame& c, double value) {
  return c.top + (c.valueLimit - value) / (2 * c.valueLimit) * c.height;
}

struct RegionPage {
  double height = 0;
  // The legend: its heading at (legendLeft, legendTop), then its rows, column by column.
  double legendLeft = 0;
  double legendTop = 0;
  int legendRowsPerColumn = 1;
  double legendColumnWidth = 0;
  double legendRowHeight = 0;
  // The texts in lines of their natural width, each line kTitleLineHeight (the figures
  // kFiguresLineHeight) below the one before.
  std::vector<std::string> mapTitle;
  std::vector<std::string> chartTitle;
  std::vector<std::string> figures;
  double mapTitleBaseline = 0;
  MapFrame map;
  ChartFrame chart;
  double chartTitleBaseline = 0;
  double figuresBaseline = 0;
};

inline constexpr double kTitleFontSize = 15;
inline constexpr double kTitleLineHeight = 19;
inline constexpr double kFiguresFontSize = 12;
inline constexpr double kFiguresLineHeight = 15;

RegionPage regionPageLayout(const RegionData& region, const RegionMean& mean);
