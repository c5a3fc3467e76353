// The overview of a run: the whole grid's land, and every region outlined (a point as a marker) and
// labelled with its name.
#include <algorithm>
#include <cmath>
#include <vector>

#include "picture/cell_runs.h"
#include "picture/map_frame.h"
#include "picture/outline_path.h"
#include "picture/overview_page.h"
#include "picture/palmer_classes.h"
#include "picture/picture_files.h"
#include "picture/svg_text.h"

namespace {

// A box's outline on the overview; its stroke comes from the group it is drawn in.
void appendOutline(std::string& out, double west, double east, double south, double north) {
  appendRect(out, overviewX(west), overviewY(north), overviewX(east) - overviewX(west), overviewY(south) - overviewY(north), "");
}

struct LabelBox {
  double left, top, right, bottom;
};

// The name beside the region's north-west corner, on a white halo so it reads over land and
// outlines; moved up or down a line or two when it would cover a name placed before.
void appendLabel(std::string& out, std::vector<LabelBox>& placed, double x, double y, const std::string& name) {
  constexpr double kFontSize = 12;
  const double width = estimatedTextWidth(name, kFontSize);
  const double right = overviewX(180.0);
  const bool fromRight = x + width > right - 2;
  auto boxAt = [&](double baseline) {
    return fromRight ? LabelBox{right - 2 - width, baseline - kFontSize, right - 2, baseline + 3}
                     : LabelBox{x, baseline - kFontSize, x + width, baseline + 3};
  };
  double baseline = y;
  for (const double shift : {0.0, 14.0, -14.0, 28.0, -28.0, 42.0}) {
    const LabelBox b = boxAt(y + shift);
    if (b.top < kOverviewMapTop || b.bottom > kOverviewHeight) continue;
    bool free = true;
    for (const LabelBox& other : placed)
      free = free && (b.right <= other.left || b.left >= other.right || b.bottom <= other.top || b.top >= other.bottom);
    if (free) {
      baseline = y + shift;
      break;
    }
  }
  placed.push_back(boxAt(baseline));
  for (const char* style : {"fill=\"#ffffff\" stroke=\"#ffffff\" stroke-width=\"3\" stroke-linejoin=\"round\"",
                            "fill=\"#111111\""}) {
    std::string attributes = "text-anchor=\"";
    attributes.append(fromRight ? "end" : "start").append("\" ").append(style);
    appendTextLine(out, fromRight ? right - 2 : x, baseline, attributes, name, kFontSize, right - 2 - kOverviewMapLeft);
  }
}

}  // namespace

std::string overviewSvgText(const std::vector<RegionData>& regions, const GridLandMask& mask) {
  std::string out;
  out.reserve(1 << 16);
  appendSvgStart(out, kOverviewWidth, kOverviewHeight, "Regions of this run");
  out.append("<text x=\"18\" y=\"26\" font-size=\"15\" font-weight=\"bold\" fill=\"#111111\">Regions of this run</text>\n");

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
  std::string labels;
  for (int lon = -180; lon <= 180; lon += 30) {
    lines.append("M");
    appendNumber(lines, overviewX(lon));
    lines.append(" ");
    appendNumber(lines, overviewY(90));
    lines.append("V");
    appendNumber(lines, overviewY(-90));
    if (lon % 60 != 0) continue;
    labels.append("<text x=\"");
    appendNumber(labels, overviewX(lon));
    labels.append("\" y=\"");
    appendNumber(labels, overviewY(-90) + 15);
    labels.append("\" text-anchor=\"middle\">").append(longitudeLabel(lon)).append("</text>\n");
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
      .append("\"/>\n<g font-size=\"11\" fill=\"#333333\">\n")
      .append(labels)
      .append("</g>\n<rect x=\"");
  appendNumber(out, overviewX(-180));
  out.append("\" y=\"");
  appendNumber(out, overviewY(90));
  out.append("\" width=\"");
  appendNumber(out, overviewX(180) - overviewX(-180));
  out.append("\" height=\"");
  appendNumber(out, overviewY(-90) - overviewY(90));
  out.append("\" fill=\"none\" stroke=\"#555555\" stroke-width=\"0.8\"/>\n");

  // Outlines first, names over all of them.
  std::string outlines;
  std::string outlineLines;  // the polygons' own lines, as one path clipped to the map
  std::string names;
  std::vector<LabelBox> placed;
  for (const RegionData& region : regions) {
    const GeoBox box = regionExtent(region);
    if (region.marker) {
      const double x = overviewX(region.marker->lon);
      const double y = overviewY(region.marker->lat);
      outlines.append("<circle cx=\"");
      appendNumber(outlines, x);
      outlines.append("\" cy=\"");
      appendNumber(outlines, y);
      outlines.append("\" r=\"3.5\"/>\n");
      appendLabel(names, placed, x + 6, y - 5, region.name);
      continue;
    }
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
    const double top = overviewY(box.north);
    const double labelY = top - 4 < kOverviewMapTop + 10 ? overviewY(box.south) + 13 : top - 4;
    appendLabel(names, placed, overviewX(box.west) + 1, std::min(labelY, kOverviewHeight - 4), region.name);
  }
  out.append("<g fill=\"none\" stroke=\"").append(kOverviewRegionColour).append("\" stroke-width=\"2\">\n");
  out.append(outlines);
  if (!outlineLines.empty()) {
    out.append("<clipPath id=\"globe\">");
    appendRect(out, overviewX(-180), overviewY(90), overviewX(180) - overviewX(-180), overviewY(-90) - overviewY(90), "");
    out.append("</clipPath>\n<path clip-path=\"url(#globe)\" stroke-linejoin=\"round\" d=\"")
        .append(outlineLines)
        .append("\"/>\n");
  }
  out.append("</g>\n<g>\n").append(names).append("</g>\n</svg>\n");
  return out;
}
