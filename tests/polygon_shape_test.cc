// A shape's area and the stretch of the globe it spans.
#include <gtest/gtest.h>

#include "polygon/shape.h"

namespace {

Polygon box(double west, double east, double south, double north) {
  return {Ring{{{west, south}, {east, south}, {east, north}, {west, north}}}, {}};
}

TEST(ShapeArea, HolesSubtractPiecesAdd) {
  Polygon holed = box(0, 4, 0, 3);
  // The hole is wound opposite to the outer ring; its area is still taken away.
  holed.holes.push_back(Ring{{{1, 1}, {1, 2}, {2, 2}, {2, 1}}});  // the other way round
  // 4 by 3 is 12, the hole takes away 1 and the second piece adds 0.5 by 0.5.
  EXPECT_DOUBLE_EQ(shapeArea(Shape{{holed, box(10, 10.5, 0, 0.5)}}), 12 - 1 + 0.25);
  // The same quadrilateral shifted by 360 degrees has the same area, so longitudes past 180 are
  // allowed.
  EXPECT_DOUBLE_EQ(ringArea(Ring{{{170, 10}, {190, 20}, {188, -6}, {172, -2}}}),
                   ringArea(Ring{{{-190, 10}, {-170, 20}, {-172, -6}, {-188, -2}}}));
}

TEST(ShapeBounds, TakesTheShortWayRoundTheGlobe) {
  struct Case {
    const char* what;
    Shape shape;
    LonLatBox expected;
  };
  // East may go past 180 to keep the box continuous, and a piece past -180 is moved up by 360. For
  // pieces at -100 to -90 and 100 to 110, 100 to 270 spans 170 degrees, against 210 for -100 to
  // 110, so the narrower box wins. A full-round shape stays -180 to 180.
  const Case cases[] = {
      {"a box", Shape{{box(10, 20, -5, 7)}}, {10, 20, -5, 7}},
      {"a piece past 180", Shape{{box(170, 190, 0, 1)}}, {170, 190, 0, 1}},
      {"a piece past -180", Shape{{box(-190, -170, 0, 1)}}, {170, 190, 0, 1}},
      {"pieces cut at the meridian", Shape{{box(-180, -168, 65, 73.8), box(40, 180, 65, 82)}}, {40, 192, 65, 82}},
      {"pieces far apart keep the shorter gap out",
       Shape{{box(-100, -90, 0, 1), box(100, 110, 2, 3)}},
       {100, 270, 0, 3}},
      {"all the way round", Shape{{box(-180, 180, -90, -60)}}, {-180, 180, -90, -60}},
      {"round in two pieces", Shape{{box(-180, 0, -90, -60), box(0, 180, -90, -60)}}, {-180, 180, -90, -60}},
  };
  for (const Case& c : cases) {
    const LonLatBox b = shapeBounds(c.shape);
    EXPECT_DOUBLE_EQ(b.west, c.expected.west) << c.what;
    EXPECT_DOUBLE_EQ(b.east, c.expected.east) << c.what;
    EXPECT_DOUBLE_EQ(b.south, c.expected.south) << c.what;
    EXPECT_DOUBLE_EQ(b.north, c.expected.north) << c.what;
  }
}

}  // namespace
