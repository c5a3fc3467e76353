// Writing NAME.csv for a synthetic region of land cells, timed: the writer must not be what an
// extraction waits for.
//
// Usage: csv_bench FOLDER [CELLS] [YEARS] [ROUNDS]
// Writes FOLDER/csv_bench.csv ROUNDS times (removing it before each round) and prints the best round's
// rate in MB/s (10^6 bytes per second) of CSV written, for values held as hundredths and as floats.
#include <sys/stat.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "grid/data_file_layout.h"
#include "grid/grid_centres.h"
#include "writers/csv_file.h"

namespace {

int argOr(int argc, char** argv, int index, int fallback) { return argc > index ? std::atoi(argv[index]) : fallback; }

double bestRate(const RegionData& region, const std::string& path, int rounds) {
  double best = 0;
  for (int round = 0; round < rounds; ++round) {
    std::remove(path.c_str());
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    if (!writeRegionCsv(region, path, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::exit(2);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    struct stat info {};
    stat(path.c_str(), &info);
    const double rate = static_cast<double>(info.st_size) / seconds / 1e6;
    if (rate > best) best = rate;
    std::printf("  round %d: %.0f MB in %.3f s, %.0f MB/s\n", round + 1, static_cast<double>(info.st_size) / 1e6,
                seconds, rate);
  }
  std::remove(path.c_str());
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: csv_bench FOLDER [CELLS] [YEARS] [ROUNDS]\n");
    return 1;
  }
  const std::string path = std::string(argv[1]) + "/csv_bench.csv";
  const int cells = argOr(argc, argv, 2, 4000);
  const int years = argOr(argc, argv, 3, 116);
  const int rounds = argOr(argc, argv, 4, 5);

  // Values as the data file's are: hundredths of either sign, a few missing months; stored
  // month-major for all cells, as the reader's block holds them.
  const int64_t months = int64_t{years} * 12;
  std::vector<int16_t> hundredths(static_cast<size_t>(months * cells));
  std::vector<float> values(hundredths.size());
  uint32_t state = 2016;
  for (size_t i = 0; i < hundredths.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    const int16_t h = state % 1000 == 0 ? -9999 : static_cast<int16_t>(static_cast<int32_t>(state >> 16) % 1500 - 750);
    hundredths[i] = h;
    values[i] = fromHundredths(h);
  }
  RegionData region;
  region.name = "csv_bench";
  const GridCentres centres = regularCentres(kDataFileGrid);
  region.centres = &centres;
  region.yrmin = 1901;
  region.yearCount = years;
  region.rowCount = 1;
  region.colCount1 = cells;
  for (int c = 0; c < cells; ++c) {
    RegionCell cell;
    cell.column = c % 720 + 1;
    cell.row = c / 720 + 1;
    cell.land = true;
    cell.series = {hundredths.data() + c, nullptr, cells};
    region.cells.push_back(cell);
  }
  std::printf("%d cells x %d years, hundredths:\n", cells, years);
  const double fromHundredthsRate = bestRate(region, path, rounds);
  for (int c = 0; c < cells; ++c) region.cells[static_cast<size_t>(c)].series = {nullptr, values.data() + c, cells};
  std::printf("floats:\n");
  const double fromFloatsRate = bestRate(region, path, rounds);
  std::printf("best: %.0f MB/s from hundredths, %.0f MB/s from floats\n", fromHundredthsRate, fromFloatsRate);
  return 0;
}
