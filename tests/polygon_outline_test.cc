// The lines that draw a shape: whole rings, broken only where a region cut at the 180-degree
// meridian meets itself on the other side.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "polygon/ar6_regions.h"
#include "polygon/shape_outline.h"

namespace {

// A counter-clockwise ring of four corners without a repeated first corner; the outline closes it.
Polygon box(double west, double east, double south, double north) {
  return {Ring{{{west, south}, {east, south}, {east, north}, {west, north}}}, {}};
}

// Coordinates are truncated to whole numbers, with each line in brackets and each point ending in
// ";".
std::string text(const std::vector<Outline>& lines) {
  std::string out;
  for (const Outline& line : lines) {
    out += "[";
    for (const LonLat& p : line)
      out += std::to_string(static_cast<int>(p.lon)) + " " + std::to_string(static_cast<int>(p.lat)) + ";";
    out += "]";
  }
  return out;
}

// When pieces on opposite sides of ±180 share a stretch of that meridian, only the shared
// latitudes are dropped and the ring opens there. With 0 to 5 against 2 to 8, the stretch 2 to 5
// goes, so each line still keeps its own unshared end on the meridian.
TEST(ShapeOutline, RingsStayWholeUnlessCutAtTheMeridian) {
  struct Case {
    const char* what;
    Shape shape;
    const char* lines;
  };
  Polygon holed = box(0, 10, 0, 10);
  holed.holes.push_back(Ring{{{2, 2}, {4, 2}, {4, 4}}});
  const Case cases[] = {
      {"a ring, closed", Shape{{box(0, 10, 0, 5)}}, "[0 0;10 0;10 5;0 5;0 0;]"},
      {"a hole is a line of its own", Shape{{holed}}, "[0 0;10 0;10 10;0 10;0 0;][2 2;4 2;4 4;2 2;]"},
      {"past 180, nothing to cut", Shape{{box(170, 190, 0, 5)}}, "[170 0;190 0;190 5;170 5;170 0;]"},
      {"a region that ends at 180 keeps its edge there", Shape{{box(170, 180, 0, 5)}},
       "[170 0;180 0;180 5;170 5;170 0;]"},
      {"cut at the meridian, the cut goes", Shape{{box(170, 180, 0, 5), box(-180, -170, 0, 5)}},
       "[180 5;170 5;170 0;180 0;][-180 0;-170 0;-170 5;-180 5;]"},
      {"only the shared stretch of the cut goes", Shape{{box(170, 180, 0, 5), box(-180, -170, 2, 8)}},
       "[180 5;170 5;170 0;180 0;180 2;][-180 2;-170 2;-170 8;-180 8;-180 5;]"},
      {"pieces on the same side keep both edges", Shape{{box(170, 180, 0, 5), box(175, 180, 6, 8)}},
       "[170 0;180 0;180 5;170 5;170 0;][175 6;180 6;180 8;175 8;175 6;]"},
      {"a ring round the globe meets itself",
       Shape{{Polygon{Ring{{{-180, -90}, {-180, -80}, {180, -70}, {180, -90}}}, {}}}},
       "[-180 -80;180 -70;180 -80;][180 -90;-180 -90;]"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(shapeOutline(c.shape)), c.lines) << c.what;
}

TEST(ShapeOutline, RussianArcticIsOneOutlineAcrossTheMeridian) {
  const std::vector<Ar6Region> regions = ar6Regions();
  const Ar6Region* rar = findAr6Region(regions, "RAR");
  ASSERT_NE(rar, nullptr);
  const std::vector<Outline> lines = shapeOutline(rar->shape);
  // Each piece loses its edge along the meridian; the rest of both rings is drawn.
  ASSERT_EQ(lines.size(), 2u);
  size_t corners = 0;
  for (const Outline& line : lines) {
    corners += line.size();
    // Both lines start and end on the meridian because the cut is where each ring was opened.
    EXPECT_TRUE(line.front().lon == 180 || line.front().lon == -180);
    EXPECT_TRUE(line.back().lon == 180 || line.back().lon == -180);
    for (size_t i = 1; i < line.size(); ++i) {
      EXPECT_FALSE(std::abs(line[i].lon) == 180 && line[i].lon == line[i - 1].lon) << "a stretch along the cut";
    }
  }
  // An opened ring has as many points as its corners, while a closed one repeats its first corner,
  // so this sum shows that both rings were opened once.
  EXPECT_EQ(corners, rar->shape.pieces[0].outer.points.size() + rar->shape.pieces[1].outer.points.size());
}

}  // namespace
