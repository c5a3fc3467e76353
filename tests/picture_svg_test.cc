// The SVG files: well-formed and self-contained, small enough for the whole globe, and drawn by a
// real browser with every colour where it belongs.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "picture/overview_page.h"
#include "picture/palmer_classes.h"
#include "picture/picture_files.h"
#include "picture/region_chart.h"
#include "picture/region_page.h"
#include "picture_browser.h"
#include "picture_fixture.h"
#include "support/file_contents.h"
#include "support/temp_path.h"

using namespace picture_test;

namespace {

CellValue constant(float value) {
  return [value](int32_t, int32_t, int64_t) { return value; };
}

bool allLand(int32_t, int32_t) { return true; }

// Land in the northern half of the grid only: the margin of a box near the equator has both.
bool northernLand(int32_t row, int32_t) { return row <= 180; }

int pixelOf(double v) { return static_cast<int>(std::lround(v)); }

// Everything outside the page keeps the surroundings' colour; the first pixel that does not, if any.
std::string drawnOutside(const Image& image, int width, int height) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const bool inside = x >= kPageOffset && x < kPageOffset + width && y >= kPageOffset && y < kPageOffset + height;
      if (!inside && !closeColour(image.at(x, y), kOutsideRgb, 2))
        return "(" + std::to_string(x) + "," + std::to_string(y) + ") is " + hexColour(image.at(x, y));
    }
  return "";
}

int svgHeight(const std::string& svg) {
  const size_t at = svg.find("height=\"");
  return std::stoi(svg.substr(at + 8));
}

struct Probe {
  const char* what;
  double lon, lat;
  uint32_t rgb;
};

// The small box of the browser test: 4 x 3 degrees, severe drought in its western half (a mean of -3
// from months that swing around it), moderately wet in the east, one sea cell.
constexpr double kNorth = 2.0, kSouth = -1.0, kWest = 20.0, kEast = 24.0;
bool smallBoxLand(int32_t row, int32_t column) {
  return !(row == rowOfNorthEdge(1.0) && column == columnOfWestEdge(23.0));  // 0.75N 23.25E is sea
}
float smallBoxValue(int32_t, int32_t column, int64_t k) {
  if (cellLon(column) < 22.0) return k % 2 == 0 ? -3.5f : -2.5f;
  return 2.5f;
}

}  // namespace

TEST(RegionSvg, EveryKindOfRegionIsWellFormedAndSelfContained) {
  if (!haveTool(kPython)) GTEST_SKIP() << "python3 is missing (Debian package python3): no XML parser to check with";
  const std::string folder = makeTempFolder("svg");
  std::vector<Fixture> fixtures;
  fixtures.push_back(makeBox("small <&> 'box'", kNorth, kSouth, kWest, kEast, 1901, 3, smallBoxLand, smallBoxValue));
  fixtures.push_back(makeBox("date line", 66.0, 62.0, 176.0, -176.0, 1990, 2, allLand, constant(-1.2f)));
  fixtures.push_back(makeBox(
      "all sea", 1.0, 0.0, 0.0, 1.0, 2000, 1, [](int32_t, int32_t) { return false; }, constant(0)));
  fixtures.push_back(makeBox("whole globe", 90.0, -90.0, -180.0, 180.0, 2016, 1, northernLand, constant(4.5f)));
  fixtures.push_back(makePoint("point", 51.3, -0.2, true, 1901, 2, constant(0.7f)));
  fixtures.push_back(makePoint("point at sea", -40.1, -179.9, false, 1901, 2, constant(0)));
  const GridLandMask mask = makeMask(northernLand);

  std::vector<std::string> paths;
  std::vector<RegionData> regions;
  for (size_t i = 0; i < fixtures.size(); ++i) {
    paths.push_back(folder + "/" + std::to_string(i) + ".svg");
    std::string error;
    ASSERT_TRUE(writeRegionSvg(fixtures[i].region, mask, paths.back(), error)) << error;
    regions.push_back(fixtures[i].region);
  }
  paths.push_back(folder + "/overview.svg");
  std::string error;
  ASSERT_TRUE(writeOverviewSvg(regions, mask, paths.back(), error)) << error;

  EXPECT_EQ(xmlProblems(paths, folder), "");
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const std::string svg = readFile(path);
    EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"900\""), std::string::npos);
    for (const char* outsideWorld : {"<script", "<image", "href", "url(", "@font-face", "<foreignObject", "<style"})
      EXPECT_EQ(svg.find(outsideWorld), std::string::npos) << outsideWorld;
    size_t at = 0;
    while ((at = svg.find("font-family=", at)) != std::string::npos) {
      EXPECT_EQ(svg.compare(at, 24, "font-family=\"sans-serif\""), 0);
      ++at;
    }
  }
  EXPECT_NE(readFile(paths[5]).find("no land cell within 111.2 km of the point"), std::string::npos);
}

// A realistic number of land cells (that of the data file), each of a class drawn at random so that
// no two neighbours merge: the largest map a whole-globe region can make.
TEST(RegionSvg, WholeGlobeStaysUnderThreeMegabytes) {
  std::mt19937 random(7);
  std::vector<float> cellValue(360 * 720);
  for (float& v : cellValue) v = static_cast<float>(static_cast<int>(random() % 1100) - 550) / 100.0f;
  // 72,576 land cells: 28 % of the grid, in a band of 152 rows with every third column sea.
  auto land = [](int32_t row, int32_t column) { return row > 60 && row <= 212 && column % 3 != 0; };
  const Fixture globe =
      makeBox("whole globe", 90.0, -90.0, -180.0, 180.0, 1901, 2, land,
              [&](int32_t row, int32_t column, int64_t) { return cellValue[(row - 1) * 720 + (column - 1)]; });
  int64_t landCells = 0;
  for (const RegionCell& c : globe.region.cells) landCells += c.land ? 1 : 0;
  ASSERT_GE(landCells, 72576);
  const std::string svg = regionSvgText(globe.region, computeRegionMean(globe.region), makeMask(land));
  EXPECT_LT(svg.size(), 3u * 1000 * 1000);
}

TEST(RegionSvgInBrowser, ColoursSitWhereTheCellsAre) {
  if (!haveTool(kChromium)) GTEST_SKIP() << "chromium is missing (Debian package chromium): nothing to render with";
  if (!haveTool(kPython)) GTEST_SKIP() << "python3 is missing (Debian package python3): no PNG reader";
  const std::string folder = makeTempFolder("svg");
  // A name longer than any line has room for: the titles must still keep to the page.
  const std::string name = "Western Equatorial Highlands and the Lake Basin Catchments, Upper Reaches (test)";
  const Fixture f = makeBox(name, kNorth, kSouth, kWest, kEast, 1901, 10, smallBoxLand, smallBoxValue);
  const GridLandMask mask = makeMask(northernLand);
  const RegionMean mean = computeRegionMean(f.region);
  const RegionPage page = regionPageLayout(f.region, mean);
  const std::string svg = regionSvgText(f.region, mean, mask);
  const int width = static_cast<int>(kPageWidth);
  const int height = svgHeight(svg);
  Image image;
  std::string error;
  ASSERT_TRUE(renderSvg(svg, width, height, folder, image, error)) << error;

  EXPECT_EQ(drawnOutside(image, width, height), "");
  const Probe probes[] = {
      {"a cell whose mean is -3", 20.25, 1.75, palmerClass(1).rgb},
      {"another such", 21.75, -0.75, palmerClass(1).rgb},
      {"a cell whose mean is 2.5", 23.75, -0.25, palmerClass(8).rgb},
      {"the region's sea cell", 23.25, 0.75, 0xffffff},
      {"land in the margin", 19.25, 2.25, kContextLandRgb},
      {"land in the margin, east", 24.75, 0.25, kContextLandRgb},
      {"sea in the margin", 22.25, -1.75, 0xffffff},
  };
  for (const Probe& p : probes) {
    const uint32_t drawn = image.at(kPageOffset + pixelOf(mapX(page.map, p.lon) - 0.5),
                                    kPageOffset + pixelOf(mapY(page.map, p.lat) - 0.5));
    EXPECT_TRUE(closeColour(drawn, p.rgb)) << p.what << ": " << hexColour(drawn) << " instead of " << hexColour(p.rgb);
  }

  // The months swing around the region's mean and the running mean is level at it: its colour lies
  // along that height across the chart, bar its first and last six months.
  const ChartFrame& c = page.chart;
  const int lineY = kPageOffset + pixelOf(chartY(c, runningMean(mean)[20]) - 0.5);
  int onLine = 0;
  int inChart = 0;
  for (int x = kPageOffset + pixelOf(c.left) + 1; x < kPageOffset + pixelOf(c.left + c.width) - 1; ++x) {
    onLine += closeColour(image.at(x, lineY), kRunningLineRgb, 24) ? 1 : 0;
    for (int y = kPageOffset + pixelOf(c.top) + 1; y < kPageOffset + pixelOf(c.top + c.height) - 1; ++y)
      inChart += closeColour(image.at(x, y), kRunningLineRgb, 24) ? 1 : 0;
  }
  EXPECT_GT(onLine, 0.85 * c.width);
  EXPECT_LT(inChart, 4 * c.width) << "the line is level, a few pixels thick";
}

TEST(RegionSvgInBrowser, BoxAcrossTheMeridianIsOnePiece) {
  if (!haveTool(kChromium)) GTEST_SKIP() << "chromium is missing (Debian package chromium): nothing to render with";
  if (!haveTool(kPython)) GTEST_SKIP() << "python3 is missing (Debian package python3): no PNG reader";
  const std::string folder = makeTempFolder("svg");
  // Five times as wide as high: the map takes the page's width, the legend goes below it.
  const Fixture f = makeBox("across", 66.0, 62.0, 170.0, -170.0, 1990, 2, allLand,
                            [](int32_t, int32_t column, int64_t) { return cellLon(column) > 0 ? -3.2f : 3.4f; });
  const RegionMean mean = computeRegionMean(f.region);
  const RegionPage page = regionPageLayout(f.region, mean);
  const std::string svg = regionSvgText(f.region, mean, makeMask(allLand));
  Image image;
  std::string error;
  ASSERT_TRUE(renderSvg(svg, static_cast<int>(kPageWidth), svgHeight(svg), folder, image, error)) << error;
  EXPECT_EQ(drawnOutside(image, static_cast<int>(kPageWidth), svgHeight(svg)), "");

  // West of the meridian, then straight on east of it, a cell's width further right.
  const double cellPixels = 0.5 * page.map.scale;
  const int y = kPageOffset + pixelOf(mapY(page.map, 64.25) - 0.5);
  const double west = mapX(page.map, 179.75);
  EXPECT_NEAR(mapX(page.map, -179.75) - west, cellPixels, 1e-9);
  EXPECT_GT(page.legendTop, page.map.top + mapHeight(page.map));
  const struct {
    double x;
    uint32_t rgb;
  } along[] = {
      {mapX(page.map, 176.25), palmerClass(1).rgb}, {west, palmerClass(1).rgb},
      {west + cellPixels, palmerClass(9).rgb},      {mapX(page.map, -176.25), palmerClass(9).rgb},
      {mapX(page.map, -169.25), kContextLandRgb},   {mapX(page.map, 169.25), kContextLandRgb},
  };
  for (const auto& a : along) {
    const uint32_t drawn = image.at(kPageOffset + pixelOf(a.x - 0.5), y);
    EXPECT_TRUE(closeColour(drawn, a.rgb))
        << "at x " << a.x << ": " << hexColour(drawn) << " instead of " << hexColour(a.rgb);
  }
}

// A region cut at the meridian, as GeoJSON files cut one: its outline runs on across it with no line
// along the cut, and its partly covered cells take their class as whole ones do.
TEST(RegionSvgInBrowser, PolygonAcrossTheMeridianIsOutlinedAsOne) {
  if (!haveTool(kChromium)) GTEST_SKIP() << "chromium is missing (Debian package chromium): nothing to render with";
  if (!haveTool(kPython)) GTEST_SKIP() << "python3 is missing (Debian package python3): no PNG reader";
  const std::string folder = makeTempFolder("svg");
  const Shape cut{{Polygon{Ring{{{175.2, 60.2}, {180, 60.2}, {180, 65.8}, {175.2, 63.9}}}, {}},
                   Polygon{Ring{{{-180, 60.2}, {-175.3, 60.9}, {-175.3, 65.1}, {-180, 65.8}}}, {}}}};
  const Fixture f = makePolygon("cut", cut, 1990, 2, allLand, constant(-3.2f));
  ASSERT_FALSE(f.region.cells.empty());
  const RegionMean mean = computeRegionMean(f.region);
  const RegionPage page = regionPageLayout(f.region, mean);
  const std::string svg = regionSvgText(f.region, mean, makeMask(allLand));
  Image image;
  std::string error;
  ASSERT_TRUE(renderSvg(svg, static_cast<int>(kPageWidth), svgHeight(svg), folder, image, error)) << error;
  EXPECT_EQ(drawnOutside(image, static_cast<int>(kPageWidth), svgHeight(svg)), "");

  auto colourAt = [&](double lon, double lat) {
    return image.at(kPageOffset + pixelOf(mapX(page.map, lon) - 0.5), kPageOffset + pixelOf(mapY(page.map, lat) - 0.5));
  };
  auto outlined = [&](double lon, double lat) {
    const int x = kPageOffset + pixelOf(mapX(page.map, lon) - 0.5),
              y = kPageOffset + pixelOf(mapY(page.map, lat) - 0.5);
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (closeColour(image.at(x + dx, y + dy), 0x000000, 60)) return true;
    return false;
  };
  const uint32_t severe = palmerClass(1).rgb;
  EXPECT_TRUE(outlined(175.2, 62.0)) << "the west edge";
  EXPECT_TRUE(outlined(-175.3, 63.0)) << "the east edge, beyond the meridian";
  EXPECT_TRUE(outlined(177.6, 60.2)) << "the south edge west of the meridian";
  EXPECT_TRUE(outlined(-177.6, 60.55)) << "the south edge east of it";
  for (const double lat : {61.0, 62.6, 64.4}) {
    // Only the faint graticule line runs along the meridian, between cells of the region's colour.
    EXPECT_FALSE(outlined(180.0, lat)) << "a line along the cut at " << lat;
    for (const double lon : {179.9, -179.9})
      EXPECT_TRUE(closeColour(colourAt(lon, lat), severe)) << hexColour(colourAt(lon, lat));
  }
  // The cell of 175..175.5 lies 60 % inside; drawn whole in its class, either side of the outline.
  EXPECT_TRUE(closeColour(colourAt(175.05, 61.25), severe)) << hexColour(colourAt(175.05, 61.25));
  EXPECT_TRUE(closeColour(colourAt(175.4, 61.25), severe)) << hexColour(colourAt(175.4, 61.25));
  // Land beyond the polygon's cells is context.
  EXPECT_TRUE(closeColour(colourAt(174.75, 61.25), kContextLandRgb)) << hexColour(colourAt(174.75, 61.25));
}

TEST(OverviewSvgInBrowser, LandAndEveryRegionAreDrawn) {
  if (!haveTool(kChromium)) GTEST_SKIP() << "chromium is missing (Debian package chromium): nothing to render with";
  if (!haveTool(kPython)) GTEST_SKIP() << "python3 is missing (Debian package python3): no PNG reader";
  const std::string folder = makeTempFolder("svg");
  const Fixture box = makeBox("box", 40.0, 20.0, -100.0, -60.0, 1990, 1, allLand, constant(1));
  const Fixture across = makeBox("across", 66.0, 62.0, 170.0, -170.0, 1990, 1, allLand, constant(1));
  const Fixture point =
      makePoint("a point with a long name near the east edge", -30.2, 170.1, true, 1990, 1, constant(1));
  // A triangle given past 180 degrees: its outline shows at both edges of the map, its own lines.
  const Fixture triangle = makePolygon("triangle", Shape{{Polygon{Ring{{{160, -10}, {200, -10}, {180, -40}}}, {}}}},
                                       1990, 1, allLand, constant(1));
  const std::string svg =
      overviewSvgText({box.region, across.region, point.region, triangle.region}, makeMask(northernLand));
  const int width = static_cast<int>(kOverviewWidth);
  const int height = svgHeight(svg);
  Image image;
  std::string error;
  ASSERT_TRUE(renderSvg(svg, width, height, folder, image, error)) << error;
  EXPECT_EQ(drawnOutside(image, width, height), "");

  auto colourAt = [&](double x, double y) {
    return image.at(kPageOffset + pixelOf(x - 0.5), kPageOffset + pixelOf(y - 0.5));
  };
  EXPECT_TRUE(closeColour(colourAt(overviewX(10.25), overviewY(45.25)), kContextLandRgb)) << "land";
  EXPECT_TRUE(closeColour(colourAt(overviewX(10.25), overviewY(-45.25)), 0xffffff)) << "sea";
  // Each outline somewhere within a pixel of where its edges are.
  auto outlined = [&](double x, double y) {
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (closeColour(colourAt(x + dx, y + dy), kOverviewRegionRgb, 40)) return true;
    return false;
  };
  EXPECT_TRUE(outlined(overviewX(-100.0), overviewY(30.0))) << "the box's west edge";
  EXPECT_TRUE(outlined(overviewX(-80.0), overviewY(20.0))) << "the box's south edge";
  EXPECT_TRUE(outlined(overviewX(170.0), overviewY(64.0))) << "west edge of the box across the meridian";
  EXPECT_TRUE(outlined(overviewX(-170.0), overviewY(64.0))) << "its east edge, at the map's other side";
  EXPECT_TRUE(outlined(overviewX(170.1) + 3.5, overviewY(-30.2))) << "the point's marker";
  EXPECT_TRUE(outlined(overviewX(170.0), overviewY(-25.0))) << "the triangle's west edge";
  EXPECT_TRUE(outlined(overviewX(-170.0), overviewY(-25.0))) << "its east edge, at the map's other side";
  EXPECT_TRUE(outlined(overviewX(-170.0), overviewY(-10.0))) << "its north edge, east of the meridian";
  EXPECT_FALSE(outlined(overviewX(170.0), overviewY(-38.0))) << "the triangle, not the box of its cells";
}
