// Cell covers of polygon regions, timed: all 46 AR6 regions on the half-degree globe (the goal is
// 0.2 s in all), and one country-sized ring of many corners, its covers and its check.
//
// Usage: polygon_bench [ROUNDS] [CORNERS]
// Prints the best round of each, in milliseconds.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "polygon/ar6_regions.h"
#include "polygon/cell_covers.h"
#include "polygon/shape_check.h"

namespace {

template <typename Work>
double bestMilliseconds(int rounds, Work work) {
  double best = 1e300;
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (ms < best) best = ms;
  }
  return best;
}

// A coastline-like ring: a circle of radius 8 degrees round 20 E 48 N, wrinkled at several scales.
Shape wrinkledCircle(int corners) {
  Ring ring;
  for (int i = 0; i < corners; ++i) {
    const double a = 2 * M_PI * i / corners;
    const double r = 8 + 0.8 * std::sin(7 * a) + 0.2 * std::sin(131 * a) + 0.03 * std::sin(2711 * a);
    ring.points.push_back({20 + r * std::cos(a), 48 + r * std::sin(a)});
  }
  return Shape{{Polygon{ring, {}}}};
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
  const int corners = argc > 2 ? std::atoi(argv[2]) : 20000;
  const CoverGrid globe = globeGrid(0.5);

  std::vector<Ar6Region> regions;
  const double parse = bestMilliseconds(rounds, [&] { regions = ar6Regions(); });
  size_t cells = 0;
  const double ar6 = bestMilliseconds(rounds, [&] {
    cells = 0;
    for (const Ar6Region& region : regions) cells += cellCovers(region.shape, globe).size();
  });
  std::printf("AR6 regions: parsed in %.3f ms; covers of all %zu on the 0.5-degree globe in %.2f ms (%zu cells)\n",
              parse, regions.size(), ar6, cells);

  const Shape country = wrinkledCircle(corners);
  const double covers = bestMilliseconds(rounds, [&] { cells = cellCovers(country, globe).size(); });
  std::string problem;
  const double check = bestMilliseconds(rounds, [&] { checkShape(country, problem); });
  std::printf("a ring of %d corners: covers in %.2f ms (%zu cells), checked in %.2f ms (%s)\n", corners, covers, cells,
              check, problem.empty() ? "fine" : problem.c_str());
  return 0;
}
