// The picture files of a whole-globe region over all 116 years: its mean (one pass over 101 million
// values), its SVG page and its mean file. Writing them must add little to the extraction's time.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "grid/data_file_layout.h"
#include "grid/grid_centres.h"
#include "picture/picture_files.h"
#include "regions/region.h"
#include "writers/region_mean_files.h"

namespace {

constexpr int32_t kYears = 116;

// A globe as the reader hands it over: 72,576 land cells in blobs, their values in one month-major
// block of hundredths, smooth in place and time so that neighbouring cells often share a class, as
// real droughts do, with a missing month here and there.
struct Globe {
  RegionData region;
  GridLandMask mask;
  std::unique_ptr<int16_t[]> block;
  int64_t landCells = 0;
};

bool blobLand(int32_t row, int32_t column) {
  const double lat = 89.75 - 0.5 * (row - 1);
  const double lon = -179.75 + 0.5 * (column - 1);
  return lat > -56 && lat < 80 && std::sin(lat / 9.0) + std::cos(lon / 13.0) + 0.5 * std::sin((lat + lon) / 5.0) > 0.55;
}

const Globe& globe() {
  static const Globe* made = [] {
    auto* g = new Globe;
    RegionData& r = g->region;
    static const GridCentres centres = regularCentres(kDataFileGrid);
    r.centres = &centres;
    r.name = "globe";
    Region given;
    given.name = "globe";
    given.box = {90, -90, 180, -180};
    describeRegion(given, kDataFileGrid, regularCentres(kDataFileGrid), r);
    r.grid = kDataFileGrid;
    r.yrmin = 1901;
    r.yearCount = kYears;
    r.rowCount = 360;
    r.colCount1 = 720;
    g->mask.land.resize(360 * 720);
    std::vector<size_t> land;
    for (int32_t row = 1; row <= 360; ++row)
      for (int32_t column = 1; column <= 720; ++column) {
        RegionCell c;
        c.row = row;
        c.column = column;
        c.land = blobLand(row, column);
        g->mask.land[(row - 1) * 720 + (column - 1)] = c.land ? 1 : 0;
        if (c.land) land.push_back(r.cells.size());
        r.cells.push_back(c);
      }
    const int64_t n = static_cast<int64_t>(land.size());
    g->landCells = n;
    const int64_t months = int64_t{kYears} * 12;
    g->block.reset(new int16_t[months * n]);
    for (int64_t i = 0; i < n; ++i) {
      RegionCell& c = r.cells[land[i]];
      c.series = {g->block.get() + i, nullptr, n};
      for (int64_t k = 0; k < months; ++k) {
        const double v = 3.5 * std::sin(cellLatitude(r, c) / 7.0 + cellLongitude(r, c) / 11.0) +
                         1.5 * std::sin(static_cast<double>(k) / 20.0 + cellLongitude(r, c) / 30.0);
        g->block[k * n + i] = (i + k) % 997 == 0 ? int16_t{-9999} : static_cast<int16_t>(std::lround(v * 100));
      }
    }
    return g;
  }();
  return *made;
}

std::string benchPath(const char* name) { return "/tmp/gridsifter-picture-bench-" + std::to_string(getpid()) + name; }

void regionMean(benchmark::State& state) {
  const Globe& g = globe();
  for (auto _ : state) benchmark::DoNotOptimize(computeRegionMean(g.region));
  state.counters["land cells"] = static_cast<double>(g.landCells);
  state.counters["values/s"] = benchmark::Counter(static_cast<double>(state.iterations() * g.landCells) * kYears * 12,
                                                  benchmark::Counter::kIsRate);
}

void regionSvgFile(benchmark::State& state) {
  const Globe& g = globe();
  const RegionMean mean = computeRegionMean(g.region);
  const std::string path = benchPath(".svg");
  std::string error;
  for (auto _ : state) {
    std::remove(path.c_str());
    if (!writeRegionSvg(g.region, mean, g.mask, path, error)) state.SkipWithError(error.c_str());
  }
  state.counters["bytes"] = static_cast<double>(regionSvgText(g.region, mean, g.mask).size());
  std::remove(path.c_str());
}

// Everything a run with both pictures and the mean file does for the region: one mean, two files.
void allPictureFiles(benchmark::State& state) {
  const Globe& g = globe();
  const std::string svg = benchPath(".svg");
  const std::string csv = benchPath(".csv");
  std::string error;
  for (auto _ : state) {
    std::remove(svg.c_str());
    std::remove(csv.c_str());
    const RegionMean mean = computeRegionMean(g.region);
    if (!writeRegionSvg(g.region, mean, g.mask, svg, error) || !writeRegionMeanCsv(mean, csv, error))
      state.SkipWithError(error.c_str());
  }
  std::remove(svg.c_str());
  std::remove(csv.c_str());
}

void overviewFile(benchmark::State& state) {
  const Globe& g = globe();
  const std::string path = benchPath("-overview.svg");
  std::string error;
  for (auto _ : state) {
    std::remove(path.c_str());
    if (!writeOverviewSvg({}, g.mask, path, error)) state.SkipWithError(error.c_str());
  }
  std::remove(path.c_str());
}

}  // namespace

BENCHMARK(regionMean)->Unit(benchmark::kMillisecond);
BENCHMARK(regionSvgFile)->Unit(benchmark::kMillisecond);
BENCHMARK(allPictureFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(overviewFile)->Unit(benchmark::kMillisecond);
