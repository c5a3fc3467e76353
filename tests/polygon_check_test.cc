// Which shapes are refused as regions, and what the refusal says.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "polygon/shape_check.h"
#include "support/polygon_rings.h"

namespace {

// What checkShape says is wrong with the shape, "" when it accepts it.
std::string shapeProblem(const Shape& shape) {
  std::string problem;
  const bool fine = checkShape(shape, problem);
  // Checks that checkShape's two answers agree: true with a problem text, or false with an empty
  // one, fails here.
  EXPECT_EQ(fine, problem.empty()) << problem;
  return fine ? std::string() : problem;
}

// Each case gives a shape and a piece of the text checkShape should give about it. The first five
// cases must be accepted, including repeated corners, overlapping pieces and a cap whose corners
// sit at both -180 and 180.
TEST(CheckShape, Table) {
  struct Case {
    const char* what;
    Shape shape;
    const char* problem;  // empty: the shape is fine
  };
  // The square 0..4 x 0..4 is reused as the outer ring of the hole cases.
  const Ring square = ring({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  const std::vector<Case> cases = {
      {"a concave ring", Shape{{{ring({{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}}), {}}}}, ""},
      {"the first corner repeated at the end, a corner repeated in place",
       Shape{{{ring({{0, 0}, {4, 0}, {4, 0}, {4, 4}, {0, 0}}), {}}}}, ""},
      {"a hole inside", Shape{{{square, {ring({{1, 1}, {2, 1}, {2, 2}})}}}}, ""},
      {"overlapping pieces", Shape{{{square, {}}, {square, {}}}}, ""},
      {"a polar cap", Shape{{{ring({{-180, -60}, {180, -60}, {180, -90}, {-180, -90}}), {}}}}, ""},
      {"no polygons", Shape{}, "the shape has no polygons"},
      {"two distinct corners", Shape{{{ring({{0, 0}, {1, 1}, {0, 0}, {1, 1}}), {}}}},
       "the outer ring of polygon 1 has fewer than 3 distinct corners"},
      {"a hole of two corners", Shape{{{square, {ring({{1, 1}, {2, 2}})}}}},
       "hole 1 of polygon 1 has fewer than 3 distinct corners"},
      {"a bow-tie", Shape{{{ring({{0, 0}, {1, 1}, {1, 0}, {0, 1}}), {}}}},
       "the outer ring of polygon 1 crosses or touches itself near 0.5,0.5"},
      {"a corner on an edge it does not end", Shape{{{ring({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {4, 2}}), {}}}},
       "the outer ring of polygon 1 crosses or touches itself near 4,2"},
      {"one corner passed twice", Shape{{{ring({{0, 0}, {2, 2}, {4, 0}, {4, 4}, {2, 2}, {0, 4}}), {}}}},
       "the outer ring of polygon 1 crosses or touches itself near 2,2"},
      {"a stretch of the ring run twice",
       Shape{{{ring({{0, 0}, {3, 0}, {3, 1}, {2, 1}, {2, 0}, {1, 0}, {1, -1}}), {}}}}, "crosses or touches itself"},
      {"an edge turning back", Shape{{{ring({{0, 0}, {2, 0}, {1, 0}, {1, 1}}), {}}}},
       "the outer ring of polygon 1 turns back on itself at 2,0"},
      {"all corners on a line", Shape{{{ring({{0, 0}, {1, 1}, {2, 2}}), {}}}}, "turns back on itself"},
      {"a hole crossing the outer ring", Shape{{{square, {ring({{3, 1}, {5, 1}, {5, 2}})}}}},
       "hole 1 of polygon 1 meets its outer ring near 4,"},
      {"holes crossing", Shape{{{square, {ring({{1, 1}, {2, 1}, {2, 2}}), ring({{1.5, 0.5}, {1.5, 3}, {3, 3}})}}}},
       "hole 2 of polygon 1 meets hole 1 near"},
      {"a hole outside", Shape{{{square, {ring({{5, 5}, {6, 5}, {6, 6}})}}}},
       "hole 1 of polygon 1 lies outside its outer ring"},
      {"the second polygon wrong", Shape{{{square, {}}, {ring({{0, 0}, {1, 1}, {1, 0}, {0, 1}}), {}}}},
       "the outer ring of polygon 2 crosses or touches itself"},
      {"beyond a pole", Shape{{{ring({{0, 0}, {1, 95}, {2, 0}}), {}}}},
       "corner 2 of the outer ring of polygon 1 has latitude 95, outside -90 .. 90"},
      {"a longitude not on the globe", Shape{{{ring({{0, 0}, {400, 1}, {2, 0}}), {}}}},
       "corner 2 of the outer ring of polygon 1 has longitude 400, outside -360 .. 360"},
      {"not a number", Shape{{{ring({{0, 0}, {NAN, 1}, {2, 0}}), {}}}},
       "corner 2 of the outer ring of polygon 1 is not a pair of numbers"},
      {"wider than the globe", Shape{{{ring({{-200, 0}, {200, 0}, {200, 1}}), {}}}},
       "polygon 1 is wider than 360 degrees of longitude"},
  };
  for (const Case& c : cases) {
    const std::string problem = shapeProblem(c.shape);
    // An empty expected problem means the shape must be accepted. Otherwise only a substring is
    // matched, so "near 4," passes whatever latitude follows it.
    if (c.problem[0] == '\0') {
      EXPECT_EQ(problem, "") << c.what;
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << c.what << ": " << problem;
    }
  }
}

// A ring of `n` corners on a wavy circle: fine as it is.
Ring wavyCircle(size_t n) {
  // The angles rise strictly from 0 to just under 2π, so the ring goes round once. The radius
  // stays within 4.7 .. 5.3, so the ring never reaches the centre or crosses itself.
  Ring r;
  for (size_t i = 0; i < n; ++i) {
    const double angle = 2 * M_PI * static_cast<double>(i) / static_cast<double>(n);
    // 37 waves of ±0.3 degrees give the ring many short edges that turn both ways.
    const double radius = 5 + 0.3 * std::sin(37 * angle);
    r.points.push_back({10 + radius * std::cos(angle), 45 + radius * std::sin(angle)});
  }
  return r;
}

// A comb of `teeth` teeth 20 degrees tall: thousands of long edges side by side.
Ring comb(int teeth) {
  // Each tooth adds four corners: up at x, across 0.005 at 20, and down at x + 0.005. Teeth start
  // 0.01 apart, which leaves a 0.005 gap between neighbours.
  Ring r;
  for (int i = 0; i < teeth; ++i) {
    const double x = i * 0.01;
    r.points.push_back({x, 0});
    r.points.push_back({x, 20});
    r.points.push_back({x + 0.005, 20});
    r.points.push_back({x + 0.005, 0});
  }
  // Two base corners at latitude -1 close the comb into one ring; the last edge runs from (0, -1)
  // back to (0, 0). For 5000 teeth the ring has 20,002 corners.
  r.points.push_back({teeth * 0.01, -1});
  r.points.push_back({0, -1});
  return r;
}

TEST(CheckShape, LargeRingsFoundFineOrFaulty) {
  // 40,000 corners make the check run over a large ring that it must still accept.
  Ring circle = wavyCircle(40000);
  EXPECT_EQ(shapeProblem(Shape{{{circle, {}}}}), "");
  // Two neighbouring corners swapped: two edges cross each other there and nowhere else.
  std::swap(circle.points[12345], circle.points[12346]);
  // Only the kind of fault is matched, not the place reported for it.
  EXPECT_NE(shapeProblem(Shape{{{circle, {}}}}).find("crosses or touches itself"), std::string::npos);

  Ring teeth = comb(5000);
  EXPECT_EQ(shapeProblem(Shape{{{teeth, {}}}}), "");
  // One tooth leaning onto the next one's edge.
  teeth.points[4 * 2500 + 2].lon = teeth.points[4 * 2501].lon;
  EXPECT_NE(shapeProblem(Shape{{{teeth, {}}}}).find("crosses or touches itself"), std::string::npos);
}

}  // namespace
