// The synthetic grid behind the sample data files: where the land lies and the monthly values of its
// cells. The text file and the netCDF files of the same seed hold the same values, because both
// writers draw them from here in the same order.
//
// Land cells (about 28 % of the 720 x 360 grid, in continents shaped roughly like the real world's
// large land masses, with islands astride the date line) hold values of about -10..10, in hundredths,
// that drift smoothly from month to month; every other cell is sea. The same seed always gives the
// same values, and the months of a shorter run are the first months of a longer one.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "grid/data_file_layout.h"

namespace sample {

// splitmix64: small, fast and good enough for synthetic data.
struct Random {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }  // 0 <= u < 1
  // Near-normal with mean 0 and variance 1: the sum of four 16-bit uniforms from one draw.
  float normal() {
    const uint64_t bits = next();
    const uint32_t sum = static_cast<uint32_t>(bits & 0xFFFF) + static_cast<uint32_t>((bits >> 16) & 0xFFFF) +
                         static_cast<uint32_t>((bits >> 32) & 0xFFFF) + static_cast<uint32_t>(bits >> 48);
    return (static_cast<float>(sum) - 131070.0f) * (1.0f / 37837.23f);
  }
};

// One octave of smooth value noise over the grid: random heights on a lattice every `spacing` cells,
// blended with a smooth step; the lattice wraps around in longitude so no seam shows at the date line.
inline void addNoiseOctave(std::vector<float>& field, Random& random, int spacing, float amplitude) {
  const int latticeColumns = kGridColumns / spacing;
  const int latticeRows = kGridRows / spacing + 2;
  std::vector<float> lattice(static_cast<size_t>(latticeColumns * latticeRows));
  for (float& h : lattice) h = static_cast<float>(random.uniform() * 2.0 - 1.0);
  auto smooth = [](float t) { return t * t * (3.0f - 2.0f * t); };
  for (int r = 0; r < kGridRows; ++r) {
    const float y = static_cast<float>(r) / static_cast<float>(spacing);
    const int y0 = static_cast<int>(y);
    const float ty = smooth(y - static_cast<float>(y0));
    for (int c = 0; c < kGridColumns; ++c) {
      const float x = static_cast<float>(c) / static_cast<float>(spacing);
      const int x0 = static_cast<int>(x) % latticeColumns;
      const int x1 = (x0 + 1) % latticeColumns;
      const float tx = smooth(x - std::floor(x));
      auto at = [&](int lx, int ly) { return lattice[static_cast<size_t>(ly * latticeColumns + lx)]; };
      const float north = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * tx;
      const float south = at(x0, y0 + 1) + (at(x1, y0 + 1) - at(x0, y0 + 1)) * tx;
      field[static_cast<size_t>(r * kGridColumns + c)] += amplitude * (north + (south - north) * ty);
    }
  }
}

// Where the continents lie: ellipses around the centres of the real world's large land masses (in
// degrees: centre latitude and longitude, half extent in latitude and in longitude). Noise on top
// frays their coasts and joins neighbouring ellipses, so every region a user is likely to try (Europe
// and the Mediterranean, the islands of the Pacific astride the date line, ...) holds land.
struct Continent {
  float lat;
  float lon;
  float latRadius;
  float lonRadius;
};
inline constexpr Continent kContinents[] = {
    // North America, Greenland and the Caribbean side of Central America
    {55, -105, 16, 35},
    {38, -95, 11, 22},
    {64, -152, 7, 15},
    {70, -85, 6, 25},
    {23, -103, 9, 9},
    {13, -87, 5, 7},
    {73, -42, 9, 17},
    // South America
    {-6, -60, 16, 19},
    {-28, -62, 13, 10},
    {-45, -70, 9, 5},
    // Europe
    {52, 18, 9, 26},
    {63, 20, 8, 14},
    {40, -4, 5, 7},
    {42, 14, 3.5f, 4.5f},
    {41, 24, 4, 6},
    // Africa, Arabia and Madagascar
    {24, 10, 9, 28},
    {5, 21, 14, 21},
    {-18, 25, 13, 11},
    {-19, 46, 5, 2.5f},
    {24, 46, 8, 10},
    // Asia
    {62, 100, 13, 50},
    {45, 75, 11, 36},
    {33, 105, 12, 18},
    {21, 79, 9, 9},
    {15, 102, 8, 7},
    {37, 138, 5, 4},
    // Indonesia, New Guinea, Australia, New Zealand
    {-2, 114, 5, 14},
    {-5, 142, 4, 7},
    {-25, 134, 11, 18},
    {-42, 173, 4, 3},
    // Islands of the Pacific near the date line
    {-8, 179, 1.5f, 3},
    {-1, -175, 1.5f, 2.5f},
    {6, 172, 1.5f, 2.5f},
    {-4, 175, 1.2f, 2},
    {8, -177, 1.2f, 2},
};

// Seas between the ellipses that would otherwise run together: the Mediterranean, the Gulf of Mexico
// and the Caribbean, Hudson Bay.
inline constexpr Continent kSeas[] = {{36.5f, 16, 3.5f, 15}, {22, -83, 5, 9}, {60, -86, 4, 6}};

// How strongly a point lies inside the nearest of `shapes`: 1 at a centre, 1/2 on its ellipse, falling
// quickly to 0 beyond it.
template <size_t N>
float nearness(const Continent (&shapes)[N], float lat, float lon) {
  float best = 0.0f;
  for (const Continent& k : shapes) {
    float dLon = std::fabs(lon - k.lon);
    if (dLon > 180.0f) dLon = 360.0f - dLon;  // across the date line
    const float u = (lat - k.lat) / k.latRadius;
    const float v = dLon / k.lonRadius;
    const float d2 = u * u + v * v;
    best = std::max(best, 1.0f / (1.0f + d2 * d2));
  }
  return best;
}

// 1 inland, falling to 0 in open sea, so that the noise frays the coasts but raises no land far out.
inline float continentHeight(float lat, float lon) {
  return std::max(0.0f, nearness(kContinents, lat, lon) - nearness(kSeas, lat, lon));
}

inline constexpr double kLandShare = 0.28;

// The land cells as row * kGridColumns + column (both 0-based), rows from north to south, west to east
// within a row. Land lies between about 80 N and 58 S (no land in the polar rows), and the share of
// land cells is fixed by choosing the height threshold from the heights themselves.
inline std::vector<int32_t> landCells(Random& random) {
  std::vector<float> noise(static_cast<size_t>(kGridRows * kGridColumns), 0.0f);
  addNoiseOctave(noise, random, 72, 0.15f);
  addNoiseOctave(noise, random, 24, 0.2f);
  addNoiseOctave(noise, random, 8, 0.1f);
  // The noise counts only near the coasts: open sea stays sea and the inland stays land.
  std::vector<float> height(noise.size());
  for (int r = 0; r < kGridRows; ++r) {
    const float lat = 89.75f - 0.5f * static_cast<float>(r);
    for (int c = 0; c < kGridColumns; ++c) {
      const float lon = -179.75f + 0.5f * static_cast<float>(c);
      const size_t i = static_cast<size_t>(r * kGridColumns + c);
      const float k = continentHeight(lat, lon);
      height[i] = k + 4.0f * k * (1.0f - k) * noise[i];
    }
  }

  constexpr float kNorthEdge = 80.0f;
  constexpr float kSouthEdge = -58.0f;
  constexpr float kShore = 12.0f;  // degrees over which land thins out towards the band's edges
  std::vector<float> eligible;
  for (int r = 0; r < kGridRows; ++r) {
    const float lat = 89.75f - 0.5f * static_cast<float>(r);
    const float inside = std::min(kNorthEdge - lat, lat - kSouthEdge);
    for (int c = 0; c < kGridColumns; ++c) {
      float& h = height[static_cast<size_t>(r * kGridColumns + c)];
      if (inside < 0.0f) {
        h = -INFINITY;
        continue;
      }
      if (inside < kShore) h -= 0.8f * (1.0f - inside / kShore);
      eligible.push_back(h);
    }
  }
  const size_t landCount = static_cast<size_t>(std::lround(kLandShare * kGridRows * kGridColumns));
  std::nth_element(eligible.begin(), eligible.begin() + static_cast<std::ptrdiff_t>(landCount - 1), eligible.end(),
                   std::greater<float>());
  const float threshold = eligible[landCount - 1];

  std::vector<int32_t> cells;
  cells.reserve(landCount);
  for (int32_t i = 0; i < kGridRows * kGridColumns; ++i)
    if (height[static_cast<size_t>(i)] >= threshold) cells.push_back(i);
  return cells;
}

// Land values are kept inside +-12.00, so a land cell can never read as the sea marker.
inline constexpr int kLimitHundredths = 1200;

inline int toHundredths(float value) {
  const int h = static_cast<int>(std::lrintf(value * 100.0f));
  return std::clamp(h, -kLimitHundredths, kLimitHundredths);
}

// The land and the values of one seed, a month at a time. Each land cell drifts as a first-order
// autoregression: strong month-to-month persistence and a spread of about 2 around 0, like a drought
// index.
struct Grid {
  Random random;
  std::vector<int32_t> land;  // row * kGridColumns + column of each land cell, in the order of a month's values
  std::vector<float> state;
};

inline constexpr float kPersistence = 0.94f;
inline constexpr float kSpread = 2.05f;

inline Grid makeGrid(uint64_t seed) {
  Grid grid{{seed}, {}, {}};
  grid.land = landCells(grid.random);
  grid.state.resize(grid.land.size());
  for (float& v : grid.state) v = kSpread * grid.random.normal();
  return grid;
}

// The next month's value of every land cell, in hundredths, into out[0 .. land.size()).
inline void nextMonth(Grid& grid, int16_t* out) {
  const float shock = kSpread * std::sqrt(1.0f - kPersistence * kPersistence);
  for (size_t i = 0; i < grid.land.size(); ++i) {
    out[i] = static_cast<int16_t>(toHundredths(grid.state[i]));
    grid.state[i] = kPersistence * grid.state[i] + shock * grid.random.normal();
  }
}

}  // namespace sample
