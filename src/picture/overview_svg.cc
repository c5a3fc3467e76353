// The overview of a run: the whole grid's land, and every region outlined (a point as a marker) and
// labelled with its name.
#include <algorithm>
#include <cmath>
#include <vector>

#include "picture/cell_runs.h"
#include "picture/label_placement.h"
#include "picture/map_frame.h"
#include "picture/outline_path.h"
#include "picture/overview_page.h"
#include "picture/palmer_classes.h"
#include "picture/picture_files.h"
#include "picture/svg_text.h"

namespace {

// A box's outline on the overview; its stroke comes from the group it is drawn in.
void appendOutline(std::string& out, double west, double east, double south, double north) {
  appendRect(out, overviewX(west), overviewY(north), overviewX(east) - overviewX(west),
             overviewY(south) - overviewY(north), "");
}

// The names' font and the halo that keeps them readable over land and outlines.
constexpr double kLabelFontSize = 12;
constexpr double kHaloWidth = 3;
// A name wider than this is shortened in its middle: the map is for finding regions, not reading
// long names.
constexpr double kLabelMaxWidth = 200;
constexpr double kMarkerRadius = 3.5;
constexpr double kTickFontSize = 11;
constexpr const char* kTitle = "Regions of this run";
constexpr double kTitleFontSize = 15;

// The extent of a text line at its baseline in DejaVu Sans (ascent 0.93, descent 0.24 of the size).
PageRect textRect(double left, double baseline, double width, double fontSize, double pad) {
  return {left - pad, baseline - 0.93 * fontSize - pad, left + width + pad, baseline + 0.24 * fontSize + pad};
}

// The longitude labels along the bottom of the map, every 60 degrees.
double tickBaseline() { return overviewY(-90) + 15; }

}  // namespace

std::string overviewSvgText(const std::vector<RegionData>& regions, const GridLandMask& mask) {
  // The page's height is known once the names are placed: a line below the map tells of names left
  // out, so the page starts last.
  std::string out;
  out.reserve(1 << 16);
  appendText(out, 18, 26, "font-size=\"15\" font-weight=\"bold\" fill=\"#111111\"", kTitle);

  // The land of the regions' grid, drawn in its own cells.
  const Grid grid = regions.empty() ? Grid{} : regions.front().grid;
  out.append("<g shape-rendering=\"crispEdges\" transform=\"translate(");
  appendNumber(out, overviewX(gridWestEdge(grid)));
  out.append(" ");
  appendNumber(out, overviewY(gridNorthEdge(grid)));
  out.append(") scale(");
  appendNumber(out, kOverviewPixelsPerDegree * grid.dLon);
  if (grid.dLat != grid.dLon) {
    out.append(" ");
    appendNumber(out, kOverviewPixelsPerDegree * grid.dLat);
  }
  out.append(")\">\n");
  if (grid.columns > 0 && mask.land.size() == static_cast<size_t>(grid.rows) * static_cast<size_t>(grid.columns)) {
    appendCellRuns(out, mask.land, grid.columns, grid.rows, {"", kContextLandColour});
  }
  out.append("</g>\n");

  // A graticule every 30 degrees, labelled every 60 along the bottom.
  std::string lines;
  std::string ticks;
  for (int lon = -180; lon <= 180; lon += 30) {
    lines.append("M");
    appendNumber(lines, overviewX(lon));
    lines.append(" ");
    appendNumber(lines, overviewY(90));
    lines.append("V");
    appendNumber(lines, overviewY(-90));
    if (lon % 60 != 0) continue;
    ticks.append("<text x=\"");
    appendNumber(ticks, overviewX(lon));
    ticks.append("\" y=\"");
    appendNumber(ticks, tickBaseline());
    ticks.append("\" text-anchor=\"middle\">").append(longitudeLabel(lon)).append("</text>\n");
  }
  for (int lat = -60; lat <= 60; lat += 30) {
    lines.append("M");
    appendNumber(lines, overviewX(-180));
    lines.append(" ");
    appendNumber(lines, overviewY(lat));
    lines.append("H");
    appendNumber(lines, overviewX(180));
  }
  out.append("<path fill=\"none\" stroke=\"#000000\" stroke-opacity=\"0.15\" stroke-width=\"0.6\" d=\"")
      .append(lines)
      .append("\"/>\n<g id=\"ticks\" font-size=\"11\" fill=\"#333333\">\n")
      .append(ticks)
      .append("</g>\n<rect x=\"");
  appendNumber(out, overviewX(-180));
  out.append("\" y=\"");
  appendNumber(out, overviewY(90));
  out.append("\" width=\"");
  appendNumber(out, overviewX(180) - overviewX(-180));
  out.append("\" height=\"");
  appendNumber(out, overviewY(-90) - overviewY(90));
  out.append("\" fill=\"none\" stroke=\"#555555\" stroke-width=\"0.8\"/>\n");

  // Outlines and markers first, names over all of them, each where it covers no other name, marker or
  // text; one that finds no room is left out, and a line below the map says how many were.
  std::string outlines;
  std::string outlineLines;  // the polygons' own lines, as one path clipped to the map
  std::vector<PageRect> obstacles;
  obstacles.push_back(textRect(18, 26, estimatedTextWidth(kTitle, kTitleFontSize, true), kTitleFontSize, 1));
  for (int lon = -180; lon <= 180; lon += 60) {
    const double width = estimatedTextWidth(longitudeLabel(lon), kTickFontSize);
    obstacles.push_back(textRect(overviewX(lon) - width / 2, tickBaseline(), width, kTickFontSize, 1));
  }
  std::vector<LabelRequest> requests;
  std::vector<std::string> names;
  for (const RegionData& region : regions) {
    LabelRequest q;
    names.push_back(shortenedText(region.name, kLabelFontSize, false, kLabelMaxWidth));
    const double pad = kHaloWidth / 2;
    q.width = estimatedTextWidth(names.back(), kLabelFontSize) + 2 * pad;
    q.above = 0.93 * kLabelFontSize + pad;
    q.below = 0.24 * kLabelFontSize + pad;
    if (region.marker) {
      const double x = overviewX(region.marker->lon);
      const double y = overviewY(region.marker->lat);
      outlines.append("<circle cx=\"");
      appendNumber(outlines, x);
      outlines.append("\" cy=\"");
      appendNumber(outlines, y);
      outlines.append("\" r=\"3.5\"/>\n");
      obstacles.push_back({x - kMarkerRadius - 1, y - kMarkerRadius - 1, x + kMarkerRadius + 1, y + kMarkerRadius + 1});
      q.anchorX = x;
      q.anchorY = y;
      q.anchorRadius = kMarkerRadius + 1;
      // Right of the marker, then left of it, on its level.
      const double baseline = y + 0.35 * kLabelFontSize;
      q.preferredLefts = {x + kMarkerRadius + 2 - pad, x - kMarkerRadius - 2 - q.width + pad};
      q.preferredBaselines = {baseline, baseline};
      requests.push_back(std::move(q));
      continue;
    }
    const GeoBox box = regionExtent(region);
    if (!region.outline.empty()) {
      // The region's own lines; one that runs past either edge of the map is drawn again a globe
      // away, so its two parts show at both edges.
      const auto place = [](double lon, double lat, double& x, double& y) {
        x = overviewX(lon);
        y = overviewY(lat);
      };
      for (const std::vector<LonLat>& line : region.outline) {
        const double shift = lineShift(line, -180.0);
        for (const double turn : {shift - 360.0, shift}) {
          double east = -INFINITY;
          for (const LonLat& p : line) east = std::max(east, p.lon + turn);
          if (east > -180.0) appendLinePath(outlineLines, line, turn, place);
        }
      }
    } else if (box.east > 180.0) {
      // A box across the 180-degree meridian is drawn in its two parts, at both edges of the map.
      appendOutline(outlines, box.west, 180.0, box.south, box.north);
      appendOutline(outlines, -180.0, box.east - 360.0, box.south, box.north);
    } else {
      appendOutline(outlines, box.west, box.east, box.south, box.north);
    }
    // Above the north-west corner, inside it, or below the south-west corner.
    const double west = overviewX(box.west), north = overviewY(box.north), south = overviewY(box.south);
    q.anchorX = west;
    q.anchorY = north;
    q.preferredLefts = {west + 1 - pad, west + 3 - pad, west + 1 - pad};
    q.preferredBaselines = {north - 3 - q.below, north + 3 + q.above, south + 3 + q.above};
    requests.push_back(std::move(q));
  }
  const std::vector<PlacedLabel> placed =
      placeLabels(requests, obstacles, PageRect{2, 2, kOverviewWidth - 2, kOverviewHeight - 2});
  const int64_t leftOut = std::count_if(placed.begin(), placed.end(), [](const PlacedLabel& p) { return !p.placed; });
  std::string labels;
  std::string leaders;
  for (size_t i = 0; i < placed.size(); ++i) {
    const PlacedLabel& p = placed[i];
    if (!p.placed) continue;
    const double x = p.left + kHaloWidth / 2;
    for (const char* style :
         {"fill=\"#ffffff\" stroke=\"#ffffff\" stroke-width=\"3\" stroke-linejoin=\"round\"", "fill=\"#111111\""}) {
      std::string text = "<text x=\"";
      appendNumber(text, x);
      text.append("\" y=\"");
      appendNumber(text, p.baseline);
      text.append("\" font-size=\"12\" ").append(style).append(">");
      appendEscaped(text, names[i]);
      labels.append(text).append("</text>\n");
    }
    if (!p.leader) continue;
    leaders.append("M");
    appendNumber(leaders, p.x1);
    leaders.append(" ");
    appendNumber(leaders, p.y1);
    leaders.append("L");
    appendNumber(leaders, p.x2);
    leaders.append(" ");
    appendNumber(leaders, p.y2);
  }
  out.append("<g fill=\"none\" stroke=\"").append(kOverviewRegionColour).append("\" stroke-width=\"2\">\n");
  out.append(outlines);
  if (!outlineLines.empty()) {
    out.append("<clipPath id=\"globe\">");
    appendRect(out, overviewX(-180), overviewY(90), overviewX(180) - overviewX(-180), overviewY(-90) - overviewY(90),
               "");
    out.append("</clipPath>\n<path clip-path=\"url(#globe)\" stroke-linejoin=\"round\" d=\"")
        .append(outlineLines)
        .append("\"/>\n");
  }
  out.append("</g>\n");
  if (!leaders.empty()) {
    out.append("<path fill=\"none\" stroke=\"#555555\" stroke-width=\"0.8\" d=\"").append(leaders).append("\"/>\n");
  }
  out.append("<g id=\"names\">\n").append(labels).append("</g>\n");
  double height = kOverviewHeight;
  if (leftOut > 0) {
    std::string note;
    appendInt(note, leftOut);
    note.append(leftOut == 1 ? " name is" : " names are")
        .append(" left out for want of room; manifest.json lists every region");
    appendText(out, kOverviewWidth - 18, kOverviewHeight + 8, "text-anchor=\"end\" font-size=\"11\" fill=\"#333333\"",
               note);
    height += 16;
  }
  out.append("</svg>\n");
  std::string page;
  page.reserve(out.size() + 512);
  appendSvgStart(page, kOverviewWidth, height, kTitle);
  return page.append(out);
}
