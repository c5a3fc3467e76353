// Writes a synthetic drought-index data file in the data file's layout, for trying the program and
// for benchmarks without the real 2.2 GB file.
//
//   make_sample_data OUTPUT_PATH [--years N] [--seed S]
//
// Layout: one record per grid row, 720 six-character fields (f6.2) and a line feed; 360 rows from north
// to south per month, 12 months per year, years from 1901 on. Sea cells hold -99.99 in every month;
// land cells (about 28 % of the grid, in continents shaped roughly like the real world's large land
// masses, with islands astride the date line) hold values of about -10..10 that drift smoothly from
// month to month. The same seed always gives the same file, and a file of fewer years is
// the start of a file of more years.
//
// Speed: the land mask is computed once, a year of records is assembled in one buffer whose sea fields
// and line ends are laid down once, each month only the land fields are formatted (by hand, from a
// digit-pair table), and every year goes out in large write(2) calls.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "grid/data_file_layout.h"
#include "grid/selection_window.h"

namespace {

constexpr int kMaxYears = 116;
constexpr int64_t kMonthBytes = kGridRows * kRecordLength;
constexpr int64_t kYearBytes = kMonthsPerYear * kMonthBytes;
constexpr double kLandShare = 0.28;
constexpr char kSeaField[kFieldWidth + 1] = "-99.99";

// Land values are kept inside +-12.00, so a land cell can never read as the sea marker.
constexpr int kLimitHundredths = 1200;

const char* const kProgram = "make_sample_data";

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
void addNoiseOctave(std::vector<float>& field, Random& random, int spacing, float amplitude) {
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
constexpr Continent kContinents[] = {
    // North America, Greenland and the Caribbean side of Central America
    {55, -105, 16, 35}, {38, -95, 11, 22}, {64, -152, 7, 15}, {70, -85, 6, 25}, {23, -103, 9, 9},
    {13, -87, 5, 7}, {73, -42, 9, 17},
    // South America
    {-6, -60, 16, 19}, {-28, -62, 13, 10}, {-45, -70, 9, 5},
    // Europe
    {52, 18, 9, 26}, {63, 20, 8, 14}, {40, -4, 5, 7}, {42, 14, 3.5f, 4.5f}, {41, 24, 4, 6},
    // Africa, Arabia and Madagascar
    {24, 10, 9, 28}, {5, 21, 14, 21}, {-18, 25, 13, 11}, {-19, 46, 5, 2.5f}, {24, 46, 8, 10},
    // Asia
    {62, 100, 13, 50}, {45, 75, 11, 36}, {33, 105, 12, 18}, {21, 79, 9, 9}, {15, 102, 8, 7}, {37, 138, 5, 4},
    // Indonesia, New Guinea, Australia, New Zealand
    {-2, 114, 5, 14}, {-5, 142, 4, 7}, {-25, 134, 11, 18}, {-42, 173, 4, 3},
    // Islands of the Pacific near the date line
    {-8, 179, 1.5f, 3}, {-1, -175, 1.5f, 2.5f}, {6, 172, 1.5f, 2.5f}, {-4, 175, 1.2f, 2}, {8, -177, 1.2f, 2},
};

// Seas between the ellipses that would otherwise run together: the Mediterranean, the Gulf of Mexico
// and the Caribbean, Hudson Bay.
constexpr Continent kSeas[] = {{36.5f, 16, 3.5f, 15}, {22, -83, 5, 9}, {60, -86, 4, 6}};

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
float continentHeight(float lat, float lon) {
  return std::max(0.0f, nearness(kContinents, lat, lon) - nearness(kSeas, lat, lon));
}

// The land cells as byte offsets of their fields within a month's block of records, row by row from
// north to south, west to east. Land lies between about 80 N and 58 S (no land in the polar rows), and
// the share of land cells is fixed by choosing the height threshold from the heights themselves.
std::vector<int32_t> landFieldOffsets(Random& random) {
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

  std::vector<int32_t> offsets;
  offsets.reserve(landCount);
  for (int r = 0; r < kGridRows; ++r) {
    for (int c = 0; c < kGridColumns; ++c) {
      if (height[static_cast<size_t>(r * kGridColumns + c)] >= threshold) {
        offsets.push_back(static_cast<int32_t>(r * kRecordLength + c * kFieldWidth));
      }
    }
  }
  return offsets;
}

struct DigitPairs {
  char text[200];
  constexpr DigitPairs() : text() {
    for (int i = 0; i < 100; ++i) {
      text[2 * i] = static_cast<char>('0' + i / 10);
      text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
constexpr DigitPairs kPairs;

// Writes hundredths as a right-justified f6.2 field: '  1.23', ' -0.45', '-10.00'.
inline void formatField(char* field, int hundredths) {
  const bool negative = hundredths < 0;
  const unsigned magnitude = static_cast<unsigned>(negative ? -hundredths : hundredths);
  const unsigned whole = magnitude / 100;
  const unsigned fraction = magnitude % 100;
  field[3] = '.';
  std::memcpy(field + 4, kPairs.text + 2 * fraction, 2);
  if (whole >= 10) {
    std::memcpy(field + 1, kPairs.text + 2 * whole, 2);
    field[0] = negative ? '-' : ' ';
  } else {
    field[2] = static_cast<char>('0' + whole);
    field[1] = negative ? '-' : ' ';
    field[0] = ' ';
  }
}

inline int toHundredths(float value) {
  const int h = static_cast<int>(std::lrintf(value * 100.0f));
  return std::clamp(h, -kLimitHundredths, kLimitHundredths);
}

bool writeAll(int fd, const char* data, int64_t size) {
  constexpr int64_t kBlock = 8 << 20;
  while (size > 0) {
    const ssize_t n = write(fd, data, static_cast<size_t>(std::min(size, kBlock)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    data += n;
    size -= n;
  }
  return true;
}

int usage(const char* why) {
  std::fprintf(stderr, "%s: %s\nusage: %s OUTPUT_PATH [--years N] [--seed S]  (N = 1..%d, default %d)\n", kProgram,
               why, kProgram, kMaxYears, kMaxYears);
  return 2;
}

template <typename T>
bool parseNumber(const char* text, T& value) {
  const char* end = text + std::strlen(text);
  const auto result = std::from_chars(text, end, value);
  return result.ec == std::errc() && result.ptr == end && end != text;
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = nullptr;
  int years = kMaxYears;
  uint64_t seed = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--years" || arg == "--seed") {
      if (i + 1 == argc) return usage("missing value after an option");
      const char* value = argv[++i];
      if (arg == "--years" ? !parseNumber(value, years) || years < 1 || years > kMaxYears
                           : !parseNumber(value, seed)) {
        return usage("bad option value");
      }
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      return usage("unknown option");
    } else if (path == nullptr) {
      path = argv[i];
    } else {
      return usage("more than one output path");
    }
  }
  if (path == nullptr) return usage("no output path");

  Random random{seed};
  const std::vector<int32_t> land = landFieldOffsets(random);

  // A year of records: the sea marker in every field and the line ends, laid down once; land fields
  // are overwritten each month.
  std::unique_ptr<char[]> year(new char[static_cast<size_t>(kYearBytes)]);
  for (int64_t record = 0; record < kMonthsPerYear * kGridRows; ++record) {
    char* line = year.get() + record * kRecordLength;
    for (int c = 0; c < kGridColumns; ++c) std::memcpy(line + c * kFieldWidth, kSeaField, kFieldWidth);
    line[kRecordLength - 1] = '\n';
  }

  // Each land cell drifts as a first-order autoregression: strong month-to-month persistence and a
  // spread of about 2 around 0, like a drought index.
  constexpr float kPersistence = 0.94f;
  constexpr float kSpread = 2.05f;
  const float kShock = kSpread * std::sqrt(1.0f - kPersistence * kPersistence);
  std::vector<float> state(land.size());
  for (float& v : state) v = kSpread * random.normal();

  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0664);
  if (fd < 0) {
    std::fprintf(stderr, "%s: cannot create %s: %s\n", kProgram, path, std::strerror(errno));
    return 1;
  }
  for (int y = 0; y < years; ++y) {
    for (int m = 0; m < kMonthsPerYear; ++m) {
      char* month = year.get() + m * kMonthBytes;
      for (size_t i = 0; i < land.size(); ++i) {
        formatField(month + land[i], toHundredths(state[i]));
        state[i] = kPersistence * state[i] + kShock * random.normal();
      }
    }
    if (!writeAll(fd, year.get(), kYearBytes)) {
      std::fprintf(stderr, "%s: cannot write %s: %s\n", kProgram, path, std::strerror(errno));
      close(fd);
      return 1;
    }
  }
  if (close(fd) != 0) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", kProgram, path, std::strerror(errno));
    return 1;
  }

  const double landPercent = 100.0 * static_cast<double>(land.size()) / (kGridRows * kGridColumns);
  std::printf("%s: wrote %s: %d year%s (%d-%d), %lld records, %lld bytes, %zu land cells (%.1f %%), seed %llu\n",
              kProgram, path, years, years == 1 ? "" : "s", kFirstDataYear, kFirstDataYear + years - 1,
              static_cast<long long>(years) * kMonthsPerYear * kGridRows, static_cast<long long>(years) * kYearBytes, land.size(),
              landPercent, static_cast<unsigned long long>(seed));
  return 0;
}
