// The netCDF writer on a whole globe over 1901-2016 (synthetic values): size, wall time and peak
// resident memory per deflate level.
//
// Usage: netcdf_bench FOLDER [LEVEL...]   (levels 0 1 2 4 6 9 when none are given)
// The region is 360 x 720 cells, 72,576 of them land in a few large blobs, each land series a random
// walk in hundredths within -12..12 with about 1 % of its months missing (-99.99), held month by month
// as hundredths like the extraction holds them. Peak memory is the resident high-water mark while one
// file is written (reset before each level), and how far it rose above what the values take. With
// NETCDF_BENCH_READ set, reading each file back is timed as well: whole series of single cells, and
// whole fields of single months.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <netcdf.h>

#include "grid/data_file_layout.h"
#include "grid/grid_centres.h"
#include "netcdf/region_netcdf.h"

namespace {

constexpr int kRows = 360;
constexpr int kColumns = 720;
constexpr int kLandCells = 72576;
constexpr int kYears = 116;

long statusKib(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
  return -1;
}

// Wall time on a machine others share says little alone; the process's own processor time beside it.
double cpuSeconds() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void resetPeak() {
  // Writing 5 to clear_refs sets the high-water mark back to the present resident set.
  const int fd = open("/proc/self/clear_refs", O_WRONLY);
  if (fd >= 0) {
    if (write(fd, "5", 1) != 1) std::perror("clear_refs");
    close(fd);
  }
}

// Land where a few large blobs lie thickest: the kLandCells cells of the highest blob field.
std::vector<uint8_t> landMask() {
  struct Blob {
    double lat, lon, radiusLat, radiusLon;
  };
  const Blob blobs[] = {{50, 60, 25, 70},   {10, 20, 25, 20}, {45, -100, 20, 30}, {-15, -60, 20, 15},
                        {-25, 135, 12, 18}, {70, -40, 8, 15}, {-80, 0, 8, 180},   {65, 179, 8, 12}};
  std::vector<double> field(kRows * kColumns);
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const double lat = 89.75 - 0.5 * r, lon = -179.75 + 0.5 * c;
      double best = -1e9;
      for (const Blob& b : blobs) {
        double dLon = std::fabs(lon - b.lon);
        if (dLon > 180) dLon = 360 - dLon;
        const double d = std::pow((lat - b.lat) / b.radiusLat, 2) + std::pow(dLon / b.radiusLon, 2);
        // A little roughness so coasts are not smooth ellipses.
        best = std::max(best, 1.0 - d + 0.15 * std::sin(lat * 0.7) * std::cos(lon * 0.9));
      }
      field[r * kColumns + c] = best;
    }
  }
  std::vector<double> sorted = field;
  std::nth_element(sorted.begin(), sorted.begin() + (kLandCells - 1), sorted.end(), std::greater<>());
  const double threshold = sorted[kLandCells - 1];
  std::vector<uint8_t> land(field.size());
  int count = 0;
  for (size_t i = 0; i < field.size(); ++i) {
    land[i] = field[i] >= threshold && count < kLandCells;
    count += land[i];
  }
  return land;
}

// What reading the file costs, with the library's default chunk cache: the whole series of single
// land cells here and there, and whole fields of single months (the way CDO reads).
void timeReading(const std::string& path, const std::vector<uint8_t>& land) {
  int id = -1, var = -1;
  if (nc_open(path.c_str(), NC_NOWRITE, &id) != NC_NOERR || nc_inq_varid(id, "scpdsi", &var) != NC_NOERR) {
    std::fprintf(stderr, "cannot open %s\n", path.c_str());
    return;
  }
  const size_t months = size_t{kYears} * 12;
  std::vector<float> series(months);
  auto start = std::chrono::steady_clock::now();
  int cells = 0;
  for (int i = 0; i < kRows * kColumns && cells < 200; i += 1297) {
    if (!land[i]) continue;
    const size_t at[3] = {0, size_t(i / kColumns), size_t(i % kColumns)}, count[3] = {months, 1, 1};
    nc_get_vara_float(id, var, at, count, series.data());
    ++cells;
  }
  const double seriesMs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1e3 / cells;
  std::vector<float> field(size_t{kRows} * kColumns);
  start = std::chrono::steady_clock::now();
  const int fields = 3;
  for (int k = 0; k < fields; ++k) {
    const size_t at[3] = {size_t(k) * 100, 0, 0}, count[3] = {1, kRows, kColumns};
    nc_get_vara_float(id, var, at, count, field.data());
  }
  const double fieldMs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1e3 / fields;
  nc_close(id);
  std::printf("      reading: one cell's series %.2f ms, one month's field %.0f ms\n", seriesMs, fieldMs);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: netcdf_bench FOLDER [LEVEL...]\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::vector<int> levels;
  for (int i = 2; i < argc; ++i) levels.push_back(std::atoi(argv[i]));
  if (levels.empty()) levels = {0, 1, 2, 4, 6, 9};

  const std::vector<uint8_t> land = landMask();
  const int64_t months = int64_t{kYears} * 12;
  std::vector<int16_t> values(static_cast<size_t>(months) * kLandCells);  // month-major, as extracted
  std::mt19937 random(1901);
  std::uniform_int_distribution<int> step(-60, 60);
  std::uniform_int_distribution<int> percent(0, 99);
  for (int64_t slot = 0; slot < kLandCells; ++slot) {
    int walk = std::uniform_int_distribution<int>(-1200, 1200)(random);
    for (int64_t k = 0; k < months; ++k) {
      walk = std::clamp(walk + step(random), -1200, 1200);
      values[k * kLandCells + slot] = percent(random) == 0 ? int16_t{-9999} : static_cast<int16_t>(walk);
    }
  }

  RegionData region;
  region.name = "globe";
  region.grid = kDataFileGrid;
  const GridCentres centres = regularCentres(kDataFileGrid);
  region.centres = &centres;
  region.netcdfAttributes = {{"region_north", 90}, {"region_south", -90}, {"region_west", -180}, {"region_east", 180}};
  region.yrmin = 1901;
  region.yearCount = kYears;
  region.rowCount = kRows;
  region.colCount1 = kColumns;
  region.cells.resize(kRows * kColumns);
  int64_t slot = 0;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      RegionCell& cell = region.cells[r * kColumns + c];
      cell.row = r + 1;
      cell.column = c + 1;
      cell.land = land[r * kColumns + c] != 0;
      if (cell.land) cell.series = {values.data() + slot++, nullptr, kLandCells};
    }
  }
  const RunInfo info{"bench", "netcdf_bench", "synthetic", 2165339520, "2026-01-01T00:00:00Z"};

  const long baseKib = statusKib("VmRSS");
  std::printf("whole globe 1901-2016, %d land cells; values held: %ld MiB resident before writing\n", kLandCells,
              baseKib / 1024);
  std::printf("%5s %10s %8s %8s %14s %14s\n", "level", "size MB", "wall s", "CPU s", "peak RSS MiB", "above values");
  for (const int level : levels) {
    const std::string path = folder + "/globe_" + std::to_string(level) + ".nc";
    unlink(path.c_str());
    resetPeak();
    const long before = statusKib("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = cpuSeconds();
    std::string error;
    if (!writeRegionNetcdf(region, info, level, path, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = cpuSeconds() - cpuStart;
    const long peak = statusKib("VmHWM");
    struct stat st {};
    stat(path.c_str(), &st);
    std::printf("%5d %10.1f %8.2f %8.2f %14.1f %14.1f\n", level, static_cast<double>(st.st_size) / 1e6, seconds, cpu,
                static_cast<double>(peak) / 1024.0, static_cast<double>(peak - before) / 1024.0);
    std::fflush(stdout);
    if (std::getenv("NETCDF_BENCH_READ") != nullptr) timeReading(path, land);
  }
  return 0;
}
