/*
 * Draws the map section of a region's page. appendRegionMap sizes a paint grid with one byte per
 * grid cell over the frame's area. paintCells fills it in two passes: context land first, then the
 * region's own cells by their class. appendCellRuns then draws the grid inside a group scaled so
 * that one unit is one cell. Drawn on top, in order: the graticule, the border, the outline or
 * extent box with an optional marker, an optional note, and finally the legend. The legend gains
 * the no-value row only when paintCells reports such a cell.
 */
#include "picture/region_map.h"

#include <cmath>
#include <vector>

#include "picture/cell_runs.h"
#include "picture/outline_path.h"
#include "picture/palmer_classes.h"
#include "picture/region_text.h"
#include "picture/svg_text.h"

namespace {

// Paints of the map's cells: 0 undrawn (sea, white), 1..11 the classes, then the two greys.
constexpr uint8_t kContextPaint = kPalmerClassCount + 1;
constexpr uint8_t kNoValuePaint = kPalmerClassCount + 2;
constexpr const char* kNoValueColour = "#8d8d8d";

// The list is indexed by paint: 0 is sea, 1 to 11 are classes 0 to 10, 12 is context land and 13
// is no value. This matches the constants above.
std::vector<const char*> paintColours() {
  std::vector<const char*> colours{kSeaColour};
  for (int c = 0; c < kPalmerClassCount; ++c) colours.push_back(palmerClass(c).colour);
  colours.push_back(kContextLandColour);
  colours.push_back(kNoValueColour);
  return colours;
}

// The graticule's spacing in degrees: the finest that leaves at most 7 lines across the map.
double graticuleStep(const GeoBox& area) {
  // For example, a map 12 degrees across gives step 2, because 12/1 = 12 lines is too many and
  // 12/2 = 6 fits.
  static constexpr double kSteps[] = {0.5, 1, 2, 5, 10, 15, 30, 45, 60, 90};
  const double extent = std::max(area.east - area.west, area.north - area.south);
  for (const double step : kSteps)
    if (extent / step <= 7.0) return step;
  return 90;
}

// The paint of every cell the frame shows: the region's own cells by their mean, other land grey.
bool paintCells(const RegionData& region, const RegionMean& mean, const GridLandMask& mask, const GeoBox& area,
                std::vector<uint8_t>& paint, int32_t columns, int32_t rows) {
  const Grid& grid = region.grid;
  const int32_t gridRows = grid.rows;
  const int32_t gridColumns = grid.columns;
  // firstRow is the 1-based grid row at the frame's north edge: the whole rows between the grid's
  // north edge and the frame's, plus one. For example, grid north 90, frame north 60 and dLat 0.5
  // give 61.
  const int32_t firstRow = static_cast<int32_t>(std::lround((gridNorthEdge(grid) - area.north) / grid.dLat)) + 1;
  // The grid column (0-based) of the frame's first column; it may lie west of the grid.
  const int32_t westColumn = static_cast<int32_t>(std::lround((area.west - gridWestEdge(grid)) / grid.dLon));
  // A frame column's grid column (0-based), round the globe on a grid that goes round it; -1 off the grid.
  auto gridColumn = [&](int32_t x) {
    const int32_t c = westColumn + x;
    // On a global grid the column wraps with a positive modulo, so a frame reaching west of column
    // 0 takes columns from the east end. For example, 720 columns and c = -2 give 718.
    if (grid.global) return (c % gridColumns + gridColumns) % gridColumns;
    return c >= 0 && c < gridColumns ? c : -1;
  };
  auto frameColumn = [&](int32_t column) {  // grid column from 1 to its place in the frame's run
    // This is the inverse of gridColumn for a 1-based column. On a global grid every column maps
    // into 0 to gridColumns - 1, and columns beyond the frame are then dropped by the bounds check
    // below.
    if (!grid.global) return column - 1 - westColumn;
    return ((column - 1 - westColumn) % gridColumns + gridColumns) % gridColumns;
  };

  // These per-grid-cell flags let the context pass skip the region's own cells. A cell out of
  // range, or with no cover, is left unflagged.
  std::vector<uint8_t> inRegion(static_cast<size_t>(gridRows) * gridColumns, 0);
  for (const RegionCell& cell : region.cells)
    if (cell.row >= 1 && cell.row <= gridRows && cell.column >= 1 && cell.column <= gridColumns && cell.cover > 0.0)
      inRegion[static_cast<size_t>(cell.row - 1) * gridColumns + (cell.column - 1)] = 1;

  // Context land is painted only when the mask has exactly one entry per grid cell. Otherwise only
  // the region's own cells get a colour.
  if (mask.land.size() == static_cast<size_t>(gridRows) * gridColumns) {
    for (int32_t y = 0; y < rows; ++y) {
      const size_t gridRow = static_cast<size_t>(firstRow - 1 + y);
      // A frame row above the grid gives a negative value, which the cast turns into a huge one,
      // so this single comparison skips rows above and below the grid.
      if (gridRow >= static_cast<size_t>(gridRows)) continue;
      const uint8_t* const land = mask.land.data() + gridRow * gridColumns;
      const uint8_t* const own = inRegion.data() + gridRow * gridColumns;
      uint8_t* const out = paint.data() + static_cast<size_t>(y) * columns;
      for (int32_t x = 0; x < columns; ++x) {
        const int32_t c = gridColumn(x);
        // Land outside the region gets the context grey. Sea and the region's own cells stay 0
        // here, and the loop below paints the region's cells.
        if (c >= 0 && land[c] != 0 && own[c] == 0) out[x] = kContextPaint;
      }
    }
  }

  bool noValue = false;
  for (size_t i = 0; i < region.cells.size(); ++i) {
    const RegionCell& cell = region.cells[i];
    if (cell.cover <= 0.0) continue;  // a cell that only fills the frame is land outside the region
    const int32_t x = frameColumn(cell.column);
    const int32_t y = cell.row - firstRow;
    if (x < 0 || x >= columns || y < 0 || y >= rows) continue;
    // Paint starts at 0, so a covered cell that is not land shows as sea.
    uint8_t p = 0;
    if (cell.land) {
      // cellMean follows the order of region.cells, which is why the loop walks by index.
      const double m = mean.cellMean[i];
      if (std::isfinite(m)) {
        // Class k becomes paint k + 1, because paint 0 is sea.
        p = static_cast<uint8_t>(palmerClassOf(m) + 1);
      } else {
        p = kNoValuePaint;
        // This flag is returned to the caller, which passes it to the legend so that only then
        // does the legend list the no-value swatch.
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
  // Lines start at the first multiple of step at or east of the west edge. The 1e-9 tolerance lets
  // a line that falls exactly on the east or north edge survive the rounding of repeated
  // additions.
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
  // All lines share one faint path, and their labels share one group.
  out.append("<path fill=\"none\" stroke=\"#000000\" stroke-opacity=\"0.22\" stroke-width=\"0.6\" d=\"")
      .append(lines)
      .append("\"/>\n<g font-size=\"11\" fill=\"#333333\">\n")
      .append(labels)
      .append("</g>\n");
}

void appendOutline(std::string& out, const RegionData& region, const MapFrame& frame) {
  if (!region.outline.empty()) {
    // The region's own lines, each where the map shows it; clipped to the map, which a region on a
    // grid that does not reach round the globe may overhang.
    out.append("<clipPath id=\"map-area\">");
    appendRect(out, frame.left, frame.top, mapWidth(frame), mapHeight(frame), "");
    out.append(
        "</clipPath>\n<path clip-path=\"url(#map-area)\" fill=\"none\" stroke=\"#000000\" "
        "stroke-width=\"1.6\" stroke-linejoin=\"round\" d=\"");
    // Longitude is placed linearly from the frame's west edge with the same scale the graticule
    // uses; latitude goes through mapY.
    const auto place = [&](double lon, double lat, double& x, double& y) {
      x = frame.left + (lon - frame.area.west) * frame.scale;
      y = mapY(frame, lat);
    };
    for (const std::vector<LonLat>& line : region.outline) {
      appendLinePath(out, line, lineShift(line, frame.area.west), place);
    }
    out.append("\"/>\n");
  } else if (!region.cells.empty()) {
    // Without an outline, the rectangle of the region's extent is drawn instead. A region with
    // neither an outline nor cells gets no shape.
    const GeoBox extent = regionExtent(region);
    const double x = mapX(frame, extent.west);
    appendRect(out, x, mapY(frame, extent.north), (extent.east - extent.west) * frame.scale,
               (extent.north - extent.south) * frame.scale, "fill=\"none\" stroke=\"#000000\" stroke-width=\"1.6\"");
  }
  if (region.marker) {
    // The point itself: a ring with a white halo, seen on any colour.
    const double x = mapX(frame, region.marker->lon);
    const double y = mapY(frame, region.marker->lat);
    // The wide white ring is drawn first and the thin black ring over it, so white shows on both
    // sides of the black.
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
  // place hands out legend slots in order, filling a column of legendRowsPerColumn rows before
  // moving one column right. For example, with 5 rows per column, slot 7 lands in column 1, row 2.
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
  // Classes are listed from class 10 down to class 0, so the wettest class is at the top.
  for (int c = kPalmerClassCount - 1; c >= 0; --c)
    swatch(palmerClass(c).colour, std::string(palmerClass(c).range) + "  " + palmerClass(c).name);
  swatch(kContextLandColour, "land outside the region");
  swatch(kSeaColour, "sea");
  // The no-value row appears only when the map has such a cell. The outline row then takes the
  // next slot, so the legend has 14 or 15 rows.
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
  const Grid& grid = region.grid;
  // The frame's size is counted in cells. Rounding absorbs floating-point error in degree bounds
  // that should be whole multiples of the cell size.
  const int32_t columns = static_cast<int32_t>(std::lround((frame.area.east - frame.area.west) / grid.dLon));
  const int32_t rows = static_cast<int32_t>(std::lround((frame.area.north - frame.area.south) / grid.dLat));
  std::vector<uint8_t> paint(static_cast<size_t>(columns) * rows, 0);
  const bool noValue = paintCells(region, mean, mask, frame.area, paint, columns, rows);

  appendRect(out, frame.left, frame.top, mapWidth(frame), mapHeight(frame), "fill=\"#ffffff\"");
  // Cells are drawn in their own units, one unit a cell; crisp edges keep neighbouring shapes from
  // showing hairline seams where their edges fall between pixels.
  out.append("<g shape-rendering=\"crispEdges\" transform=\"translate(");
  // Cell coordinates are multiplied by scale times the cell size, so one paint unit becomes one
  // cell on the page. A second scale factor is written only when cells are not square.
  appendNumber(out, frame.left, 3);
  out.append(" ");
  appendNumber(out, frame.top, 3);
  out.append(") scale(");
  appendNumber(out, frame.scale * grid.dLon, 6);
  if (grid.dLat != grid.dLon) {
    out.append(" ");
    appendNumber(out, frame.scale * grid.dLat, 6);
  }
  out.append(")\">\n");
  appendCellRuns(out, paint, columns, rows, paintColours());
  out.append("</g>\n");
  appendGraticule(out, frame);
  appendRect(out, frame.left, frame.top, mapWidth(frame), mapHeight(frame),
             "fill=\"none\" stroke=\"#555555\" stroke-width=\"0.8\"");
  // The outline comes after the cells, the graticule and the border, so it stays on top of them.
  appendOutline(out, region, frame);
  if (showsEmptyNote(region))
    appendText(out, frame.left, frame.top + mapHeight(frame) + 40, "font-size=\"13\" fill=\"#222222\"",
               region.emptyNote);
  // The legend comes last and needs the flag from paintCells.
  appendLegend(out, page, noValue);
}
