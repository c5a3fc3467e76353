#include "picture/region_map.h"

#include <cmath>
#include <vector>

#include "picture/cell_runs.h"
#include "picture/palmer_classes.h"
#include "picture/svg_text.h"

namespace {

constexpr int32_t kGridRows = 360;
constexpr int32_t kGridColumns = 720;

// Paints of the map's cells: 0 undrawn (sea, white), 1..11 the classes, then the two greys.
constexpr uint8_t kContextPaint = kPalmerClassCount + 1;
constexpr uint8_t kNoValuePaint = kPalmerClassCount + 2;
constexpr const char* kNoValueColour = "#8d8d8d";

std::vector<const char*> paintColours() {
  std::vector<const char*> colours{kSeaColour};
  for (int c = 0; c < kPalmerClassCount; ++c) colours.push_back(palmerClass(c).colour);
  colours.push_back(kContextLandColour);
  colours.push_back(kNoValueColour);
  return colours;
}

// The graticule's spacing in degrees: the finest that leaves at most 7 lines across the map.
double graticuleStep(const GeoBox& area) {
  static constexpr double kSteps[] = {0.5, 1, 2, 5, 10, 15, 30, 45, 60, 90};
  const double extent = std::max(area.east - area.west, area.north - area.south);
  for (const double step : kSteps)
    if (extent / step <= 7.0) return step;
  return 90;
}


// The paint of every cell the frame shows: the region's own cells by their mean, other land grey.
bool paintCells(const RegionData& region, const RegionMean& mean, const GridLandMask& mask, const GeoBox& area,
                std::vector<uint8_t>& paint, int32_t columns, int32_t rows) {
  const int32_t firstRow = static_cast<int32_t>(std::lround((90.0 - area.north) * 2.0)) + 1;
  const int32_t westColumn = static_cast<int32_t>(std::lround((area.west + 180.0) * 2.0));  // 0-based, may be < 0
  auto frameColumn = [&](int32_t column) {  // grid column 1..720 to its place in the frame's run
    return ((column - 1 - westColumn) % kGridColumns + kGridColumns) % kGridColumns;
  };

  std::vector<uint8_t> inRegion(static_cast<size_t>(kGridRows) * kGridColumns, 0);
  for (const RegionCell& cell : region.cells)
    if (cell.row >= 1 && cell.row <= kGridRows && cell.column >= 1 && cell.column <= kGridColumns)
      inRegion[static_cast<size_t>(cell.row - 1) * kGridColumns + (cell.column - 1)] = 1;

  if (mask.land.size() == static_cast<size_t>(kGridRows) * kGridColumns) {
    for (int32_t y = 0; y < rows; ++y) {
      const size_t gridRow = static_cast<size_t>(firstRow - 1 + y);
      if (gridRow >= static_cast<size_t>(kGridRows)) continue;
      const uint8_t* const land = mask.land.data() + gridRow * kGridColumns;
      const uint8_t* const own = inRegion.data() + gridRow * kGridColumns;
      uint8_t* const out = paint.data() + static_cast<size_t>(y) * columns;
      for (int32_t x = 0; x < columns; ++x) {
        const int32_t c = ((westColumn + x) % kGridColumns + kGridColumns) % kGridColumns;
        if (land[c] != 0 && own[c] == 0) out[x] = kContextPaint;
      }
    }
  }

  bool noValue = false;
  for (size_t i = 0; i < region.cells.size(); ++i) {
    const RegionCell& cell = region.cells[i];
    const int32_t x = frameColumn(cell.column);
    const int32_t y = cell.row - firstRow;
    if (x >= columns || y < 0 || y >= rows) continue;
    uint8_t p = 0;
    if (cell.land) {
      const double m = mean.cellMean[i];
      if (std::isfinite(m)) {
        p = static_cast<uint8_t>(palmerClassOf(m) + 1);
      } else {
        p = kNoValuePaint;
        noValue = true;
      }
    }
    paint[static_cast<size_t>(y) * columns + x] = p;
  }
  return noValue;
}

void appendGraticule(std::string& out, const MapFrame& frame) {
  const GeoBox& a = frame.area;
  const double step = graticuleStep(a);
  const double right = frame.left + mapWidth(frame);
  const double bottom = frame.top + mapHeight(frame);
  std::string lines;
  std::string labels;
  for (double lon = std::ceil(a.west / step) * step; lon <= a.east + 1e-9; lon += step) {
    const double x = frame.left + (lon - a.west) * frame.scale;
    lines.append("M");
    appendNumber(lines, x);
    lines.append(" ");
    appendNumber(lines, frame.top);
    lines.append("V");
    appendNumber(lines, bottom);
    appendText(labels, x, bottom + 16, "text-anchor=\"middle\"", longitudeLabel(lon));
  }
  for (double lat = std::ceil(a.south / step) * step; lat <= a.north + 1e-9; lat += step) {
    const double y = mapY(frame, lat);
    lines.append("M");
    appendNumber(lines, frame.left);
    lines.append(" ");
    appendNumber(lines, y);
    lines.append("H");
    appendNumber(lines, right);
    appendText(labels, frame.left - 6, y + 4, "text-anchor=\"end\"", latitudeLabel(lat));
  }
  out.append("<path fill=\"none\" stroke=\"#000000\" stroke-opacity=\"0.22\" stroke-width=\"0.6\" d=\"")
      .append(lines)
      .append("\"/>\n<g font-size=\"11\" fill=\"#333333\">\n")
      .append(labels)
      .append("</g>\n");
}

void appendOutline(std::string& out, const RegionData& region, const MapFrame& frame) {
  const GeoBox extent = regionExtent(region);
  if (!(region.isPoint && region.cells.empty())) {
    const double x = mapX(frame, extent.west);
    appendRect(out, x, mapY(frame, extent.north), (extent.east - extent.west) * frame.scale,
               (extent.north - extent.south) * frame.scale,
               "fill=\"none\" stroke=\"#000000\" stroke-width=\"1.6\"");
  }
  if (region.isPoint) {
    // The point itself: a ring with a white halo, seen on any colour.
    const double x = mapX(frame, region.pointLon);
    const double y = mapY(frame, region.pointLat);
    for (const char* style : {"stroke=\"#ffffff\" stroke-width=\"4\"", "stroke=\"#000000\" stroke-width=\"1.8\""}) {
      out.append("<circle cx=\"");
      appendNumber(out, x);
      out.append("\" cy=\"");
      appendNumber(out, y);
      out.append("\" r=\"6\" fill=\"none\" ").append(style).append("/>\n");
    }
  }
}

void appendLegend(std::string& out, const RegionPage& page, bool noValue) {
  out.append("<g font-size=\"11\" fill=\"#222222\">\n");
  appendText(out, page.legendLeft, page.legendTop + 10, "font-weight=\"bold\"", "Mean index over the span");
  int row = 0;
  auto place = [&](double& x, double& y) {
    x = page.legendLeft + (row / page.legendRowsPerColumn) * page.legendColumnWidth;
    y = page.legendTop + 24 + (row % page.legendRowsPerColumn) * page.legendRowHeight;
    ++row;
  };
  auto swatch = [&](const char* colour, const std::string& label) {
    double x = 0, y = 0;
    place(x, y);
    std::string style = "fill=\"";
    style.append(colour).append("\" stroke=\"#777777\" stroke-width=\"0.5\"");
    appendRect(out, x, y, 14, 14, style.c_str());
    appendText(out, x + 20, y + 11, "", label);
  };
  for (int c = kPalmerClassCount - 1; c >= 0; --c)
    swatch(palmerClass(c).colour, std::string(palmerClass(c).range) + "  " + palmerClass(c).name);
  swatch(kContextLandColour, "land outside the region");
  swatch(kSeaColour, "sea");
  if (noValue) swatch(kNoValueColour, "land without a value");
  double x = 0, y = 0;
  place(x, y);
  out.append("<path d=\"M");
  appendNumber(out, x);
  out.append(" ");
  appendNumber(out, y + 7);
  out.append("h14\" stroke=\"#000000\" stroke-width=\"1.6\"/>\n");
  appendText(out, x + 20, y + 11, "", "the region");
  out.append("</g>\n");
}

}  // namespace

void appendRegionMap(std::string& out, const RegionData& region, const RegionMean& mean, const GridLandMask& mask,
                     const RegionPage& page) {
  const MapFrame& frame = page.map;
  const int32_t columns = static_cast<int32_t>(std::lround((frame.area.east - frame.area.west) * 2.0));
  const int32_t rows = static_cast<int32_t>(std::lround((frame.area.north - frame.area.south) * 2.0));
  std::vector<uint8_t> paint(static_cast<size_t>(columns) * rows, 0);
  const bool noValue = paintCells(region, mean, mask, frame.area, paint, columns, rows);

  appendRect(out, frame.left, frame.top, mapWidth(frame), mapHeight(frame), "fill=\"#ffffff\"");
  // Cells are drawn in their own units, one unit a cell; crisp edges keep neighbouring shapes from
  // showing hairline seams where their edges fall between pixels.
  out.append("<g shape-rendering=\"crispEdges\" transform=\"translate(");
  appendNumber(out, frame.left, 3);
  out.append(" ");
  appendNumber(out, frame.top, 3);
  out.append(") scale(");
  appendNumber(out, frame.scale * 0.5, 6);
  out.append(")\">\n");
  appendCellRuns(out, paint, columns, rows, paintColours());
  out.append("</g>\n");
  appendGraticule(out, frame);
  appendRect(out, frame.left, frame.top, mapWidth(frame), mapHeight(frame),
             "fill=\"none\" stroke=\"#555555\" stroke-width=\"0.8\"");
  appendOutline(out, region, frame);
  if (region.isPoint && region.cells.empty())
    appendText(out, frame.left, frame.top + mapHeight(frame) + 40, "font-size=\"13\" fill=\"#222222\"",
               "no land cell within 1 degree");
  appendLegend(out, page, noValue);
}
