// The netCDF reader on full-size files, each round beside CDO cutting the same box out of the same file.
//
// Usage: netcdf_read_bench read FILE [NORTH,SOUTH,EAST,WEST]
//          one read of the box's cells over all months (default 45,30,20,-10); prints wall seconds,
//          cells, values stored, undeclared huge values and the peak resident memory
//        netcdf_read_bench compare FOLDER [ROUNDS] [LAYOUT...]
//          for FOLDER/LAYOUT.nc (default: every layout of make_sample_netcdf found there), ROUNDS rounds
//          (default 5) of the reader and `cdo -s sellonlatbox,-10,20,30,45 FILE out.nc`, the order
//          alternating, the file read through once before every run so both start from a warm cache;
//          prints the medians, the peak resident memory of each and whether CDO's box holds the
//          reader's values
//
// The reader runs as a child process of this program (`read`), so its peak memory is its own: the
// netCDF and HDF5 libraries, one slab, and the store of the box's series.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "measured_exec.h"
#include "netcdf/cell_reader.h"
#include "netcdf/source_open.h"

namespace {

struct BoxBounds {
  double north = 45, south = 30, east = 20, west = -10;
};

// The engine's request for the cells whose centres lie in the box (a box that does not cross the
// 180-degree meridian).
std::vector<NcRowRequest> boxRequest(const NcGrid& grid, const BoxBounds& box) {
  const double eps = 1e-6;
  int32_t first = 0, count = 0;
  for (int32_t c = 1; c <= grid.columns; ++c) {
    const double lon = grid.westLon + (c - 1) * grid.dLon;
    if (lon >= box.west - eps && lon <= box.east + eps) {
      if (count == 0) first = c;
      ++count;
    }
  }
  std::vector<NcRowRequest> request;
  for (int32_t r = 1; r <= grid.rows; ++r) {
    const double lat = grid.northLat - (r - 1) * grid.dLat;
    if (lat <= box.north + eps && lat >= box.south - eps && count > 0) request.push_back({r, {{first, count}}});
  }
  return request;
}

// The store of the engine: a series per cell in one block, its pages touched only for cells with values.
struct Store {
  int64_t months = 0;
  std::unique_ptr<float[]> block;
  std::vector<uint8_t> made;
};

float* seriesOf(void* opaque, int64_t cell) {
  Store& store = *static_cast<Store*>(opaque);
  float* series = store.block.get() + cell * store.months;
  std::fill(series, series + store.months, -99.99f);
  store.made[static_cast<size_t>(cell)] = 1;
  return series;
}

struct ReadOutcome {
  bool ok = false;
  std::string error;
  int64_t cells = 0, values = 0, huge = 0;
  std::vector<float> series;  // cells x months, -99.99 where missing
};

ReadOutcome readBox(const std::string& path, const BoxBounds& box, bool keep) {
  ReadOutcome out;
  NcSource source;
  if (!openNcSource(path, "", source, out.error)) return out;
  const std::vector<NcRowRequest> request = boxRequest(source.grid, box);
  for (const NcRowRequest& row : request)
    for (const NcColumnRange& range : row.ranges) out.cells += range.count;
  Store store;
  store.months = source.time.monthCount;
  store.block.reset(new float[static_cast<size_t>(out.cells * store.months)]);
  store.made.assign(static_cast<size_t>(out.cells), 0);
  UndeclaredHuge huge;
  const bool read =
      readNcCells(source, request, 0, store.months, {seriesOf, &store}, nullptr, nullptr, huge, out.error);
  closeNcSource(source);
  if (!read) return out;
  out.ok = true;
  out.huge = huge.count;
  for (int64_t c = 0; c < out.cells; ++c) {
    const float* s = store.block.get() + c * store.months;
    for (int64_t k = 0; k < store.months && store.made[static_cast<size_t>(c)]; ++k) out.values += s[k] != -99.99f;
  }
  if (keep) {
    out.series.assign(static_cast<size_t>(out.cells * store.months), -99.99f);
    for (int64_t c = 0; c < out.cells; ++c)
      if (store.made[static_cast<size_t>(c)])
        std::copy(store.block.get() + c * store.months, store.block.get() + (c + 1) * store.months,
                  out.series.begin() + c * store.months);
  }
  return out;
}

long peakKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

int readCommand(int argc, char** argv) {
  BoxBounds box;
  if (argc > 3 && std::sscanf(argv[3], "%lf,%lf,%lf,%lf", &box.north, &box.south, &box.east, &box.west) != 4) {
    std::fprintf(stderr, "netcdf_read_bench: the box is NORTH,SOUTH,EAST,WEST\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const ReadOutcome out = readBox(argv[2], box, false);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!out.ok) {
    std::fprintf(stderr, "netcdf_read_bench: %s\n", out.error.c_str());
    return 1;
  }
  std::printf("%.3f s, %lld cells, %lld values, %lld undeclared huge, peak %ld KB\n", seconds,
              static_cast<long long>(out.cells), static_cast<long long>(out.values), static_cast<long long>(out.huge),
              peakKilobytes());
  return 0;
}

struct Measured {
  double seconds = 0;
  long peakKilobytes = 0;
  bool ok = false;
};

Measured runProgram(const std::vector<std::string>& argv) {
  int report[2];
  if (pipe(report) != 0) return {};
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(report[0]);
    if (report[1] != kPeakReportFd) {
      dup2(report[1], kPeakReportFd);
      close(report[1]);
    }
    _exit(execMeasured(argv));
  }
  close(report[1]);
  waitpid(pid, nullptr, 0);
  Measured m;
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  int status = -1;
  m.ok = readPeakReport(report[0], status, m.peakKilobytes) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  close(report[0]);
  return m;
}

// Reads the whole file once, so that the run after it finds it in the page cache.
void warm(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  static char buffer[1 << 20];
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
  close(fd);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

int compareCommand(int argc, char** argv, const std::string& self) {
  const std::string folder = argv[2];
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
  std::vector<std::string> layouts;
  for (int i = 4; i < argc; ++i) layouts.push_back(argv[i]);
  if (layouts.empty()) layouts = {"index", "spei", "classic", "packed", "lon360", "coarse", "noleap", "360_day"};
  const std::string out = folder + "/cdo-box.nc";

  std::printf("%-8s %9s %10s %10s %7s %12s %12s  %s\n", "layout", "file MB", "reader s", "CDO s", "ratio", "reader MB",
              "CDO MB", "CDO's box");
  for (const std::string& layout : layouts) {
    const std::string path = folder + "/" + layout + ".nc";
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) continue;
    std::vector<double> reader, cdo, ratios;
    long readerPeak = 0, cdoPeak = 0;
    bool ok = true;
    for (int round = 0; round < rounds; ++round) {
      Measured m[2];
      for (int i = 0; i < 2; ++i) {
        const bool readerTurn = (i == 0) == (round % 2 == 0);
        warm(path);
        std::remove(out.c_str());
        const Measured run = readerTurn ? runProgram({self, "read", path})
                                        : runProgram({"cdo", "-s", "sellonlatbox,-10,20,30,45", path, out});
        m[readerTurn ? 0 : 1] = run;
        ok = ok && run.ok;
      }
      reader.push_back(m[0].seconds);
      cdo.push_back(m[1].seconds);
      ratios.push_back(m[0].seconds / m[1].seconds);
      readerPeak = std::max(readerPeak, m[0].peakKilobytes);
      cdoPeak = std::max(cdoPeak, m[1].peakKilobytes);
    }
    // CDO's box, read back through the reader, holds the reader's values from the original.
    std::string verdict = ok ? "" : "a run failed; ";
    const ReadOutcome mine = readBox(path, BoxBounds{}, true);
    const ReadOutcome theirs = readBox(out, BoxBounds{}, true);
    if (!mine.ok || !theirs.ok) {
      verdict += mine.ok ? theirs.error : mine.error;
    } else if (mine.series != theirs.series) {
      verdict += "differs";
    } else {
      verdict += "same values (" + std::to_string(mine.values) + ")";
    }
    std::printf("%-8s %9.0f %10.3f %10.3f %7.2f %12.1f %12.1f  %s\n", layout.c_str(),
                static_cast<double>(info.st_size) / 1e6, median(reader), median(cdo), median(ratios),
                static_cast<double>(readerPeak) / 1024, static_cast<double>(cdoPeak) / 1024, verdict.c_str());
    std::fflush(stdout);
  }
  std::remove(out.c_str());
  return 0;
}

// The program's own extractions from each layout: one small box (as netCDF, as CDO writes it) against
// CDO cutting the same box, the many-regions set (when FOLDER/points.csv and FOLDER/boxes.csv exist)
// against the small box, and one whole globe for its peak memory.
int extractCommand(int argc, char** argv) {
  const std::string program = argv[2];
  const std::string folder = argv[3];
  const int rounds = argc > 4 ? std::atoi(argv[4]) : 5;
  std::vector<std::string> layouts;
  for (int i = 5; i < argc; ++i) layouts.push_back(argv[i]);
  if (layouts.empty()) layouts = {"index", "spei", "classic", "packed", "lon360", "coarse", "noleap", "360_day"};
  const std::string cdoOut = folder + "/cdo-box.nc";
  const std::string ours = folder + "/extract-out";
  struct stat regionsInfo {};
  const bool many = stat((folder + "/points.csv").c_str(), &regionsInfo) == 0 &&
                    stat((folder + "/boxes.csv").c_str(), &regionsInfo) == 0;
  std::printf("%-8s %9s %9s %9s %9s %9s %9s %9s %9s %9s\n", "layout", "file MB", "box s", "CDO s", "x CDO", "box MB",
              "many s", "x box", "many MB", "globe MB");
  for (const std::string& layout : layouts) {
    const std::string path = folder + "/" + layout + ".nc";
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) continue;
    const auto ourRun = [&](std::vector<std::string> regions, const std::string& formats) {
      std::vector<std::string> args = {program, "extract",  "--data", path,     "--out",
                                       ours,    "--format", formats,  "--quiet"};
      args.insert(args.end(), regions.begin(), regions.end());
      std::filesystem::remove_all(ours);
      return runProgram(args);
    };
    std::vector<double> box, cdo, ratios, manyTimes, manyRatios;
    long boxPeak = 0, manyPeak = 0;
    bool ok = true;
    for (int round = 0; round < rounds; ++round) {
      Measured cdoRun, boxRun, manyRun;
      for (int i = 0; i < 3; ++i) {
        const int which = round % 2 == 0 ? i : 2 - i;  // alternate the order
        warm(path);
        if (which == 0) {
          std::remove(cdoOut.c_str());
          cdoRun = runProgram({"cdo", "-s", "sellonlatbox,-10,20,30,45", path, cdoOut});
        } else if (which == 1) {
          boxRun = ourRun({"--box", "small=45,30,20,-10"}, "nc");
        } else if (many) {
          manyRun = ourRun({"--regions", folder + "/points.csv", "--regions", folder + "/boxes.csv"}, "tsf,xy,csv");
        }
      }
      ok = ok && cdoRun.ok && boxRun.ok && (!many || manyRun.ok);
      box.push_back(boxRun.seconds);
      cdo.push_back(cdoRun.seconds);
      ratios.push_back(boxRun.seconds / cdoRun.seconds);
      boxPeak = std::max(boxPeak, boxRun.peakKilobytes);
      if (many) {
        manyTimes.push_back(manyRun.seconds);
        manyRatios.push_back(manyRun.seconds / boxRun.seconds);
        manyPeak = std::max(manyPeak, manyRun.peakKilobytes);
      }
    }
    warm(path);
    const Measured globe = ourRun({"--box", "globe=90,-90,180,-180"}, "tsf");
    std::printf("%-8s %9.0f %9.3f %9.3f %9.2f %9.1f %9.3f %9.2f %9.1f %9.1f%s\n", layout.c_str(),
                static_cast<double>(info.st_size) / 1e6, median(box), median(cdo), median(ratios),
                static_cast<double>(boxPeak) / 1024, median(manyTimes), median(manyRatios),
                static_cast<double>(manyPeak) / 1024, static_cast<double>(globe.peakKilobytes) / 1024,
                ok && globe.ok ? "" : "  (a run failed)");
    std::fflush(stdout);
  }
  std::remove(cdoOut.c_str());
  std::filesystem::remove_all(ours);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "read") == 0) return readCommand(argc, argv);
  if (argc >= 4 && std::strcmp(argv[1], "extract") == 0) return extractCommand(argc, argv);
  if (argc >= 3 && std::strcmp(argv[1], "compare") == 0) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 2;
    self[n] = '\0';
    return compareCommand(argc, argv, self);
  }
  std::fprintf(stderr,
               "usage: netcdf_read_bench read FILE [NORTH,SOUTH,EAST,WEST]\n"
               "       netcdf_read_bench compare FOLDER [ROUNDS] [LAYOUT...]\n"
               "       netcdf_read_bench extract PROGRAM FOLDER [ROUNDS] [LAYOUT...]\n");
  return 2;
}
