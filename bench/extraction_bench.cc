// The whole program on a full-size data file, as a user runs it, beside what reading the file costs
// at the least on this host.
//
// Usage: extraction_bench FOLDER [ROUNDS] [--only PART,...]
//   FOLDER holds the program (./gridsifter) and the data file; ROUNDS defaults to 5.
//   Parts (default: all of them):
//     floors     the read() floor (read() in 4 MiB blocks, every line end found with memchr), the
//                mapped floor (the whole file mapped, every line end found with memchr) and `wc -l`
//     dialog     the dialog's small box, date-line box and whole globe, 1901-2016
//     extract    the command line's extractions (a small box; the whole globe as TSF, CSV, netCDF and
//                pictures)
//     scattered  500 station points and 20 boxes of 5 x 5 degrees over land, in one run
//     polygons   the 46 AR6 regions in one run, as the files a study takes (TSF, XY, CSV and stats)
//                and as the stats alone, beside the whole globe as the same files
//     startup    `gridsifter --version` and the dialog's data-file-not-found end against /bin/true
//     cdo        `cdo sellonlatbox` on the same grid as netCDF against the dialog, for two boxes
//   Every figure of the dialog, extract and scattered parts is shown beside the floors, so they come
//   with the floors; a run measured against another brings that one along.
//
// How it measures:
// - Every timed command is a child run under the small spawner measure_peak, which reports its own
//   peak memory (the floors: this program again, in its floor mode). Its time runs from the fork to
//   the spawner's end.
// - Warm: the file a command reads is read with `cat` right before it. Idle page cache is reclaimed
//   within seconds on these hosts; without that, part of every run would be a cold read.
// - The commands of a part run once per round, in order in even rounds and in reverse order in odd
//   ones. A time is the median over rounds; a ratio is the median of the per-round ratios, so each
//   run is held against the floor measured in its own round.
// - Outputs are checked after every run: checksums against FOLDER/reference.sums (a run missing
//   there is added on its first consistent run; delete the file, and the data file when the
//   generator changes, to start over).
// - The end is a summary table (Markdown) to paste into an issue note, headed by the host.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "grid/data_file_layout.h"
#include "measured_exec.h"
#include "sample_grid.h"

namespace {

const char* const kDataFile = "scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new";
const char* const kSeaField = "-99.99";
constexpr size_t kFloorBlock = size_t{4} << 20;
constexpr int kStartupRounds = 15;
const char* const kParts[] = {"floors", "dialog", "extract", "scattered", "polygons", "startup", "cdo"};

const char* const kReadFloor = "read() floor";
const char* const kMappedFloor = "mapped floor";
const char* const kWc = "wc -l";

std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char* format, ...) {
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  return text;
}

double median(std::vector<double> values) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The median of a[i] / b[i]: two runs of the same rounds, each held against the other's time in its
// own round.
double medianRatio(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> ratios;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) ratios.push_back(a[i] / b[i]);
  return median(ratios);
}

// ---- Children ----

struct Measured {
  double seconds = 0;
  long peakKilobytes = 0;
  bool ok = false;  // exited normally with status 0
};

// This program's own file, for the floors.
std::string selfPath() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return std::string(path, n > 0 ? static_cast<size_t>(n) : 0);
}

// Runs `argv` (its first word looked up on the PATH) in `folder` under the spawner, with `input` on
// its standard input and its standard output going to `outPath`.
Measured runProgram(const std::string& folder, const std::vector<std::string>& argv, const std::string& input,
                    const std::string& outPath) {
  int in[2], report[2];
  if (pipe(in) != 0 || pipe(report) != 0) {
    std::perror("pipe");
    return {};
  }
  std::fflush(nullptr);  // the harness's lines so far come out before what the child says on standard error
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    // The harness ignores SIGPIPE (a child may end before it has read its input); an ignored signal
    // would stay ignored across exec and change how the program meets a closed pipe.
    std::signal(SIGPIPE, SIG_DFL);
    dup2(in[0], 0);
    close(in[0]);
    close(in[1]);
    close(report[0]);
    if (report[1] != kPeakReportFd) {
      dup2(report[1], kPeakReportFd);
      close(report[1]);
    }
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || chdir(folder.c_str()) != 0) _exit(126);
    dup2(out, 1);
    close(out);
    _exit(execMeasured(argv));
  }
  close(in[0]);
  close(report[1]);
  if (pid < 0) {
    std::perror("fork");
    close(in[1]);
    close(report[0]);
    return {};
  }
  if (!input.empty() && write(in[1], input.data(), input.size()) < 0 && errno != EPIPE) std::perror("write");
  close(in[1]);
  int spawnerStatus = 0;
  waitpid(pid, &spawnerStatus, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  int status = -1;
  long peak = 0;
  const bool reported = readPeakReport(report[0], status, peak);
  close(report[0]);
  const bool ok = reported && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!ok) std::fprintf(stderr, "%s ended with status %d\n", argv[0].c_str(), reported ? status : spawnerStatus);
  return {seconds, peak, ok};
}

void warm(const std::string& folder, const std::string& file) { runProgram(folder, {"cat", file}, "", "/dev/null"); }

// A file as it is after a first reading from the disk. A file just written sits in the cache in the
// small pieces it was written in, which every mapping then pays for; read back from the disk it comes
// in huge pages, as a user's data file does.
void dropFromCache(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0 || fdatasync(fd) != 0 || posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0) {
    std::fprintf(stderr, "could not drop %s from the cache; timings depend on how it got there\n", path.c_str());
  }
  if (fd >= 0) close(fd);
}

// ---- The floors: the least any reader of the file pays on this host ----

size_t countLineEnds(const char* p, const char* end) {
  size_t lines = 0;
  while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr) {
    ++lines;
    ++p;
  }
  return lines;
}

// Each floor writes its count of lines on standard output (as a number and a line feed) and returns
// the exit status.
int readFloor(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return 1;
  // The block starts on a page: on some hosts the system's copy runs four to five times slower into
  // a destination 1 to 31 characters past the source within the page, and the allocator's large
  // blocks start 16 characters into one (this floor took 1.37 s so, 0.34 s page-aligned, AMD EPYC).
  char* const block = static_cast<char*>(std::aligned_alloc(4096, kFloorBlock));
  if (block == nullptr) return 1;
  size_t lines = 0;
  ssize_t n;
  while ((n = read(fd, block, kFloorBlock)) > 0) lines += countLineEnds(block, block + n);
  std::free(block);
  close(fd);
  dprintf(1, "%zu\n", lines);
  return n == 0 ? 0 : 1;
}

int mappedFloor(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  struct stat status {};
  if (fd < 0 || fstat(fd, &status) != 0 || status.st_size == 0) return 1;
  const size_t size = static_cast<size_t>(status.st_size);
  void* base = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (base == MAP_FAILED) return 1;
  const char* begin = static_cast<const char*>(base);
  const size_t lines = countLineEnds(begin, begin + size);
  munmap(base, size);
  dprintf(1, "%zu\n", lines);
  return 0;
}

// ---- Outputs ----

struct Outputs {
  std::string sums;  // checksums, or for a run without a reference what its outputs showed
  long long bytes = 0;
  std::string timeSeries;  // the checksum of its (first) time-series file, "" none
};

Outputs shown(const std::string& text, long long bytes = 0) {
  Outputs outputs;
  outputs.sums = text;
  outputs.bytes = bytes;
  return outputs;
}

uint64_t mixed(uint64_t hash, uint64_t word) {
  hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
  return hash ^ (hash >> 29);
}

// A file's checksum from byte `from` on, eight bytes at a time (the time-series file of the whole
// globe is 2/3 GB), with that length mixed in; "missing" when there is no such file.
std::string checksum(const std::string& path, off_t from = 0) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return "missing";
  if (from > 0 && lseek(fd, from, SEEK_SET) != from) {
    close(fd);
    return "short";
  }
  uint64_t hash = 1469598103934665603ull;
  uint64_t length = 0;
  constexpr size_t kBlock = 1 << 20;
  std::vector<char> block(kBlock + 8);
  for (;;) {
    const ssize_t n = read(fd, block.data(), kBlock);
    if (n <= 0) break;
    const size_t bytes = static_cast<size_t>(n);
    std::memset(block.data() + bytes, 0, 8);  // a short last word reads as zeros
    for (size_t i = 0; i < bytes; i += 8) {
      uint64_t word;
      std::memcpy(&word, block.data() + i, 8);
      hash = mixed(hash, word);
    }
    length += bytes;
  }
  close(fd);
  return formatted("%016llx:%llu", static_cast<unsigned long long>(hash ^ length),
                   static_cast<unsigned long long>(length));
}

long long sizeOf(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? static_cast<long long>(status.st_size) : 0;
}

std::string fileText(const std::string& path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Every file of a command line run's folder, but its manifest, folded into one checksum with their
// count. The manifest names the program's version and the data file's time, which are not what a
// run extracted. A netCDF file is summed without its first 64 KiB: its header holds the time of the
// run (the history attribute) and a checksum over it; on the whole globe those were the only bytes
// that differed between two runs.
Outputs folderOutputs(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  Outputs outputs;
  uint64_t hash = 0;
  int files = 0;
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    outputs.bytes += sizeOf(path);
    if (name == "manifest.json") continue;
    const bool netcdf = name.size() > 3 && name.compare(name.size() - 3, 3, ".nc") == 0;
    const std::string sum = checksum(path, netcdf ? 64 << 10 : 0);
    const bool timeSeries = name.size() > 4 && name.compare(name.size() - 4, 4, ".TSF") == 0;
    if (timeSeries && outputs.timeSeries.empty()) outputs.timeSeries = sum;
    for (const char c : name + "=" + sum) hash = mixed(hash, static_cast<unsigned char>(c));
    ++files;
  }
  outputs.sums = formatted("%d files %016llx", files, static_cast<unsigned long long>(hash));
  return outputs;
}

// reference.sums: one "RUN<tab>SUMS" a line.
struct References {
  std::string path;
  std::map<std::string, std::string> sums;
  bool added = false;
};

References loadReferences(const std::string& folder) {
  References references;
  references.path = folder + "/reference.sums";
  std::ifstream file(references.path);
  std::string run, sums;
  while (std::getline(file, run, '\t') && std::getline(file, sums)) references.sums[run] = sums;
  return references;
}

void saveReferences(const References& references) {
  if (!references.added) return;
  std::ofstream file(references.path);
  for (const auto& [run, sums] : references.sums) file << run << '\t' << sums << '\n';
}

// ---- Runs and their rounds ----

// What a run is held to: its time against another run of the same rounds, its peak memory, the rate
// at which it writes. Zero: no such target.
struct Target {
  std::string against;
  double maxRatio = 0;
  double maxPeakMB = 0;
  double minMBPerSecond = 0;
};

// Held against `run` (at most `maxRatio` times its time; 0: only shown).
Target against(const std::string& run, double maxRatio = 0) {
  Target target;
  target.against = run;
  target.maxRatio = maxRatio;
  return target;
}

struct Run {
  std::string name;
  std::string part;
  std::string warmFile;           // read right before the timed command (in the folder); "" none
  std::function<void()> prepare;  // untimed, before warming: clears what an earlier run left
  std::function<Measured()> timed;
  std::function<Outputs()> outputs;  // after every run
  bool checkedByReference = true;    // else the outputs' sums are the verdict ("as expected", or what went wrong)
  std::string referenceKey;          // "" the name
  std::string sameTimeSeriesAs;      // a run whose time-series file must equal this one's
  Target target;
};

struct Result {
  std::vector<double> seconds;  // one per round
  long peakKilobytes = 0;
  long long outputBytes = 0;
  std::string sums;        // the last round's
  std::string timeSeries;  // the last round's
  std::string verdict;
};

Run newRun(const std::string& name, const std::string& part, const std::string& warmFile = "") {
  Run run;
  run.name = name;
  run.part = part;
  run.warmFile = warmFile;
  return run;
}

std::vector<Result> measureRounds(const char* label, const std::vector<Run>& runs, int rounds,
                                  const std::string& folder, References& references) {
  std::vector<Result> results(runs.size());
  std::vector<bool> allOk(runs.size(), true), allSame(runs.size(), true);
  std::fflush(stdout);
  std::fprintf(stderr, "%s, %d rounds:", label, rounds);
  for (int round = 0; round < rounds; ++round) {
    std::fprintf(stderr, " %d", round + 1);
    for (size_t k = 0; k < runs.size(); ++k) {
      const size_t i = round % 2 == 0 ? k : runs.size() - 1 - k;
      const Run& run = runs[i];
      if (run.prepare) run.prepare();
      if (!run.warmFile.empty()) warm(folder, run.warmFile);
      const Measured measured = run.timed();
      const Outputs outputs = run.outputs();
      // What a run wrote goes to the disk now, not in the middle of the next timed command.
      sync();
      Result& result = results[i];
      result.seconds.push_back(measured.seconds);
      result.peakKilobytes = std::max(result.peakKilobytes, measured.peakKilobytes);
      result.outputBytes = outputs.bytes;
      if (round > 0 && outputs.sums != result.sums) allSame[i] = false;
      result.sums = outputs.sums;
      result.timeSeries = outputs.timeSeries;
      allOk[i] = allOk[i] && measured.ok;
    }
  }
  std::fprintf(stderr, "\n");
  for (size_t i = 0; i < runs.size(); ++i) {
    const Run& run = runs[i];
    Result& result = results[i];
    const std::string key = run.referenceKey.empty() ? run.name : run.referenceKey;
    const auto known = references.sums.find(key);
    if (!allSame[i]) {
      result.verdict = "DIFFER between rounds";
    } else if (!run.checkedByReference) {
      result.verdict = result.sums;
    } else if (known == references.sums.end()) {
      result.verdict = allOk[i] ? "reference written" : "no reference";
      if (allOk[i]) {
        references.sums[key] = result.sums;
        references.added = true;
      }
    } else {
      result.verdict = known->second == result.sums ? "identical" : "DIFFER from reference";
    }
    for (size_t j = 0; j < runs.size(); ++j) {
      if (runs[j].name == run.sameTimeSeriesAs && results[j].timeSeries != result.timeSeries) {
        result.verdict += ", time series DIFFERS from " + run.sameTimeSeriesAs + "'s";
      }
    }
    if (!allOk[i]) result.verdict += ", FAILED runs";
  }
  return results;
}

// ---- Rows of the tables ----

struct Row {
  std::string name;
  double seconds;
  double perReadFloor = NAN, perMappedFloor = NAN, perWc = NAN;  // NAN: no floors in its rounds
  double peakMB;
  double outputMB;
  std::string verdict;
  std::string against;  // its targets, each with what it measured
};

std::string metOrMissed(bool met) { return met ? "met" : "MISSED"; }

std::string targetText(const Run& run, const Result& result, const std::vector<Run>& runs,
                       const std::vector<Result>& results) {
  const Target& target = run.target;
  std::vector<std::string> parts;
  for (size_t j = 0; j < runs.size(); ++j) {
    if (target.against.empty() || runs[j].name != target.against) continue;
    const double ratio = medianRatio(result.seconds, results[j].seconds);
    std::string text = formatted("%.2fx %s", ratio, target.against.c_str());
    if (target.maxRatio > 0) {
      text += formatted(" (<= %.2f: %s)", target.maxRatio, metOrMissed(ratio <= target.maxRatio).c_str());
    }
    parts.push_back(text);
  }
  if (target.maxPeakMB > 0) {
    const double peak = static_cast<double>(result.peakKilobytes) / 1024.0;
    parts.push_back(
        formatted("%.0f MB (<= %.0f: %s)", peak, target.maxPeakMB, metOrMissed(peak <= target.maxPeakMB).c_str()));
  }
  if (target.minMBPerSecond > 0) {
    const double rate = static_cast<double>(result.outputBytes) / 1e6 / median(result.seconds);
    parts.push_back(formatted("%.0f MB/s written (>= %.0f: %s)", rate, target.minMBPerSecond,
                              metOrMissed(rate >= target.minMBPerSecond).c_str()));
  }
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
  return text;
}

std::vector<Row> rowsOf(const std::vector<Run>& runs, const std::vector<Result>& results,
                        const std::string& suffix = "") {
  const auto secondsOf = [&](const char* name) -> const std::vector<double>* {
    for (size_t j = 0; j < runs.size(); ++j) {
      if (runs[j].name == name) return &results[j].seconds;
    }
    return nullptr;
  };
  const std::vector<double>* readFloor = secondsOf(kReadFloor);
  const std::vector<double>* mappedFloor = secondsOf(kMappedFloor);
  const std::vector<double>* wc = secondsOf(kWc);
  std::vector<Row> rows;
  for (size_t i = 0; i < runs.size(); ++i) {
    const Result& result = results[i];
    Row row;
    row.name = runs[i].name + suffix;
    row.seconds = median(result.seconds);
    if (readFloor) row.perReadFloor = medianRatio(result.seconds, *readFloor);
    if (mappedFloor) row.perMappedFloor = medianRatio(result.seconds, *mappedFloor);
    if (wc) row.perWc = medianRatio(result.seconds, *wc);
    row.peakMB = static_cast<double>(result.peakKilobytes) / 1024.0;
    row.outputMB = static_cast<double>(result.outputBytes) / 1e6;
    row.verdict = result.verdict;
    row.against = targetText(runs[i], result, runs, results);
    rows.push_back(row);
  }
  return rows;
}

std::string secondsText(double seconds) { return formatted(seconds < 0.1 ? "%.4f" : "%.3f", seconds); }
std::string ratioText(double ratio) { return std::isnan(ratio) ? "-" : formatted("%.2f", ratio); }

void printRows(const std::vector<Row>& rows) {
  std::printf("%-26s %9s %9s %9s %8s %8s %9s  %-24s %s\n", "run", "median s", "x read()", "x mapped", "x wc -l",
              "peak MB", "output MB", "outputs", "against (target)");
  for (const Row& row : rows) {
    std::printf("%-26s %9s %9s %9s %8s %8.1f %9.1f  %-24s %s\n", row.name.c_str(), secondsText(row.seconds).c_str(),
                ratioText(row.perReadFloor).c_str(), ratioText(row.perMappedFloor).c_str(),
                ratioText(row.perWc).c_str(), row.peakMB, row.outputMB, row.verdict.c_str(), row.against.c_str());
  }
  std::printf("\n");
}

void printSummary(const std::string& host, const std::string& hostKind, const std::vector<Row>& rows) {
  std::printf("Summary\n\n%s\n", host.c_str());
  if (!hostKind.empty()) std::printf("%s\n", hostKind.c_str());
  std::printf(
      "\n| run | median s | x read() floor | x mapped floor | x wc -l | peak MB | identical outputs "
      "| against (target) |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---|---|\n");
  for (const Row& row : rows) {
    std::printf("| %s | %s | %s | %s | %s | %.1f | %s | %s |\n", row.name.c_str(), secondsText(row.seconds).c_str(),
                ratioText(row.perReadFloor).c_str(), ratioText(row.perMappedFloor).c_str(),
                ratioText(row.perWc).c_str(), row.peakMB, row.verdict.c_str(), row.against.c_str());
  }
}

// ---- The host ----

std::string loadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  file >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

std::string hostLine() {
  std::string cpu = "unknown CPU";
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.rfind("model name", 0) == 0 && line.find(':') != std::string::npos) {
      cpu = line.substr(line.find(':') + 2);
      break;
    }
  }
  struct utsname names {};
  uname(&names);
  const std::time_t now = std::time(nullptr);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
  return formatted("host: %s, %ld cores, %s %s (%s); %s", cpu.c_str(), sysconf(_SC_NPROCESSORS_ONLN), names.sysname,
                   names.release, names.version, date);
}

// Which kind of host this is: on some, touching mapped page cache costs several times a read() copy.
std::string hostKind(const std::vector<Run>& runs, const std::vector<Result>& results) {
  const std::vector<double>*readFloor = nullptr, *mappedFloor = nullptr;
  for (size_t i = 0; i < runs.size(); ++i) {
    if (runs[i].name == kReadFloor) readFloor = &results[i].seconds;
    if (runs[i].name == kMappedFloor) mappedFloor = &results[i].seconds;
  }
  if (!readFloor || !mappedFloor) return "";
  const double ratio = medianRatio(*mappedFloor, *readFloor);
  const char* kind = ratio >= 2  ? "touching mapped page cache is dear here"
                     : ratio > 1 ? "mapping is somewhat dearer than read() here"
                                 : "mapping is the cheaper here";
  return formatted("host kind: the mapped floor takes %.2fx the read() floor: %s", ratio, kind);
}

// ---- The scattered set ----

// A draw below `n` from the sample data's own generator.
size_t below(sample::Random& random, size_t n) {
  return static_cast<size_t>(random.uniform() * static_cast<double>(n));
}

// The land cells of the data file's first month, as row * columns + column (rows from the north,
// columns from 180 W); a cell is land when its field is not the sea marker. Empty when the file does
// not begin with a month of records.
std::vector<int> firstMonthLand(const std::string& path) {
  std::vector<char> month(static_cast<size_t>(kGridRows * kRecordLength));
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return {};
  size_t got = 0;
  ssize_t n;
  while (got < month.size() && (n = read(fd, month.data() + got, month.size() - got)) > 0) {
    got += static_cast<size_t>(n);
  }
  close(fd);
  std::vector<int> land;
  if (got < month.size()) return land;
  for (int row = 0; row < kGridRows; ++row) {
    const char* record = month.data() + row * kRecordLength;
    if (record[kRecordLength - 1] != '\n') return {};
    for (int column = 0; column < kGridColumns; ++column) {
      if (std::memcmp(record + column * kFieldWidth, kSeaField, kFieldWidth) != 0) {
        land.push_back(row * kGridColumns + column);
      }
    }
  }
  return land;
}

// 500 station points and 20 boxes of 5 x 5 degrees over the land of the whole globe, the same every
// time for the same data file: each point at a random land cell's centre plus a random offset that
// stays inside the cell (off its edges, which would give it to a neighbour), each box with its
// north-west corner at a random land cell's. A box past 180 E crosses the date line (WEST > EAST).
bool writeScatteredRegions(const std::string& folder) {
  const std::vector<int> land = firstMonthLand(folder + "/" + kDataFile);
  if (land.empty()) {
    std::fprintf(stderr, "no land found in the first month of %s\n", kDataFile);
    return false;
  }
  sample::Random random{20160101};
  std::ofstream points(folder + "/points.csv");
  points << "name,lat,lon\n";
  for (int k = 0; k < 500; ++k) {
    const int cell = land[below(random, land.size())];
    const double lat = 89.75 - 0.5 * (cell / kGridColumns) + (random.uniform() - 0.5) * 0.48;
    const double lon = -179.75 + 0.5 * (cell % kGridColumns) + (random.uniform() - 0.5) * 0.48;
    points << formatted("p%d,%.3f,%.3f\n", k, lat, lon);
  }
  std::ofstream boxes(folder + "/boxes.csv");
  boxes << "name,north,south,east,west\n";
  for (int k = 0; k < 20; ++k) {
    const int cell = land[below(random, land.size())];
    const double north = 90.0 - 0.5 * (cell / kGridColumns);
    const double west = -180.0 + 0.5 * (cell % kGridColumns);
    const double east = west + 5.0 > 180.0 ? west + 5.0 - 360.0 : west + 5.0;
    boxes << formatted("b%d,%.1f,%.1f,%.1f,%.1f\n", k, north, std::max(-90.0, north - 5.0), east, west);
  }
  return points.good() && boxes.good();
}

// ---- CDO's input ----

// The grid as netCDF for CDO, made once per data file and kept beside it. CDO reads a time step at a
// time: from the program's own file (chunks of 24 months x 16 x 16 cells) the small box took it
// about 40 s here, from the grid as CDO writes it itself (netCDF with 64-bit offsets, one record a
// month) 1.5 s. It gets the latter, lest the comparison flatter us.
bool makeCdoInput(const std::string& folder, const std::string& ncName) {
  struct stat data {};
  struct stat nc {};
  if (stat((folder + "/" + kDataFile).c_str(), &data) != 0) return false;
  if (stat((folder + "/" + ncName).c_str(), &nc) == 0 && nc.st_mtime >= data.st_mtime) return true;
  std::printf("making %s for cdo (once per data file, about a minute)\n", ncName.c_str());
  const std::string making = folder + "/nc-making";
  std::filesystem::remove_all(making);
  const std::vector<std::string> extract = {
      "./gridsifter",          "extract",  "--quiet", "--data", kDataFile,  "--box",
      "globe=90,-90,180,-180", "--format", "nc",      "--out",  "nc-making"};
  const std::vector<std::string> copy = {"cdo", "-s", "-f", "nc2", "copy", "nc-making/globe.nc", ncName + ".part"};
  const bool made = runProgram(folder, extract, "", "/dev/null").ok && runProgram(folder, copy, "", "/dev/null").ok;
  std::filesystem::remove_all(making);
  if (!made) return false;
  std::filesystem::rename(folder + "/" + ncName + ".part", folder + "/" + ncName);
  dropFromCache(folder + "/" + ncName);
  return true;
}

bool onPath(const std::string& command) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  size_t start = 0;
  while (start <= folders.size()) {
    const size_t end = std::min(folders.find(':', start), folders.size());
    const std::string candidate = folders.substr(start, end - start) + "/" + command;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// ---- The runs ----

struct DialogBox {
  const char* name;
  const char* answers;
};

const DialogBox kDialogBoxes[] = {
    {"small box", "\n45.0\n30.0\n20.0\n-10.0\nT\n1901\n2016\nT\n"},
    {"date-line box", "\n10.0\n-10.0\n-170.0\n170.0\nT\n1901\n2016\nT\n"},
    {"whole globe", "\n90.0\n-90.0\n180.0\n-180.0\nT\n1901\n2016\nT\n"},
};

// The dialog writes its two files beside the data file and reuses them, leaving them untouched when
// it writes nothing (a box without land): they are deleted before every run.
Run dialogRun(const std::string& folder, const DialogBox& box) {
  const std::string tsf = folder + "/" + kDataFile + ".TSF";
  const std::string xy = folder + "/" + kDataFile + ".XY";
  const std::string console = folder + "/console.out";
  const std::string answers = box.answers;
  Run run = newRun(box.name, "dialog", kDataFile);
  run.prepare = [=] {
    std::remove(tsf.c_str());
    std::remove(xy.c_str());
    std::remove(console.c_str());
  };
  run.timed = [=] { return runProgram(folder, {"./gridsifter"}, answers, console); };
  run.outputs = [=] {
    const std::string timeSeries = checksum(tsf);
    return Outputs{timeSeries + " " + checksum(xy) + " " + checksum(console), sizeOf(tsf) + sizeOf(xy), timeSeries};
  };
  return run;
}

// A command line extraction into FOLDER/out, which is emptied before every run.
Run extractRun(const std::string& folder, const char* name, const char* part, std::vector<std::string> arguments,
               Target target) {
  const std::string out = folder + "/out";
  std::vector<std::string> argv = {"./gridsifter", "extract", "--quiet", "--data", kDataFile, "--out", "out"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  Run run = newRun(name, part, kDataFile);
  run.prepare = [=] { std::filesystem::remove_all(out); };
  run.timed = [=] { return runProgram(folder, argv, "", "/dev/null"); };
  run.outputs = [=] { return folderOutputs(out); };
  run.target = target;
  return run;
}

std::vector<Run> wholeFileRuns(const std::string& folder) {
  const std::string data = folder + "/" + kDataFile;
  const std::string floorOut = folder + "/floor.out";
  const auto linesOut = [floorOut] {
    const long long lines = std::atoll(fileText(floorOut).c_str());
    return shown(formatted("%lld lines", lines));
  };
  std::vector<Run> runs;
  Run read = newRun(kReadFloor, "floors", kDataFile);
  read.timed = [=] { return runProgram(folder, {selfPath(), "--floor", "read", kDataFile}, "", floorOut); };
  read.outputs = linesOut;
  runs.push_back(read);
  Run mapped = newRun(kMappedFloor, "floors", kDataFile);
  mapped.timed = [=] { return runProgram(folder, {selfPath(), "--floor", "mapped", kDataFile}, "", floorOut); };
  mapped.outputs = linesOut;
  runs.push_back(mapped);
  Run wc = newRun(kWc, "floors", kDataFile);
  wc.timed = [=] { return runProgram(folder, {"wc", "-l", kDataFile}, "", floorOut); };
  wc.outputs = linesOut;
  runs.push_back(wc);

  for (const DialogBox& box : kDialogBoxes) runs.push_back(dialogRun(folder, box));

  const std::string globe = "globe=90,-90,180,-180";
  Run small = extractRun(folder, "extract small box", "extract", {"--box", "small=45,30,20,-10", "--format", "tsf,xy"},
                         against("small box", 1.05));
  small.sameTimeSeriesAs = "small box";
  runs.push_back(small);
  runs.push_back(extractRun(folder, "extract globe tsf", "extract", {"--box", globe, "--format", "tsf"}, {}));
  Target rate;
  rate.minMBPerSecond = 400;
  runs.push_back(extractRun(folder, "extract globe csv", "extract", {"--box", globe, "--format", "csv"}, rate));
  runs.push_back(extractRun(folder, "extract globe nc, default", "extract", {"--box", globe, "--format", "nc"},
                            against("extract globe tsf", 5)));
  runs.push_back(extractRun(folder, "extract globe nc level 1", "extract",
                            {"--box", globe, "--format", "nc", "--nc-deflate", "1"}, against("extract globe tsf")));
  runs.push_back(extractRun(folder, "extract globe pictures", "extract", {"--box", globe, "--format", "tsf,svg,mean"},
                            against("extract globe tsf", 1.10)));

  Target scattered = against("small box", 1.5);
  scattered.maxPeakMB = 64;
  runs.push_back(extractRun(
      folder, "scattered set", "scattered",
      {"--regions", "points.csv", "--regions", "boxes.csv", "--years", "1901-2016", "--format", "tsf,xy,csv"},
      scattered));

  // The AR6 regions cover nearly all land: their files are about as large as the whole globe's.
  Target ar6 = against("small box", 1.5);
  ar6.maxPeakMB = 128;
  runs.push_back(extractRun(folder, "AR6 regions", "polygons", {"--ar6", "all", "--format", "tsf,xy,csv,stats"}, ar6));
  runs.push_back(extractRun(folder, "AR6 regions, stats", "polygons", {"--ar6", "all", "--format", "stats"},
                            against("small box")));
  runs.push_back(extractRun(folder, "globe as the AR6 files", "polygons",
                            {"--box", globe, "--format", "tsf,xy,csv,stats"}, against("small box")));
  return runs;
}

// The runs of the chosen parts, and the runs they are measured against; the floors whenever any
// whole-file run is there.
std::vector<Run> chosen(const std::vector<Run>& runs, const std::set<std::string>& parts) {
  std::set<std::string> names;
  for (const Run& run : runs) {
    if (parts.count(run.part)) names.insert(run.name);
  }
  if (!names.empty()) names.insert({kReadFloor, kMappedFloor, kWc});
  for (const Run& run : runs) {
    if (names.count(run.name) && !run.target.against.empty()) names.insert(run.target.against);
  }
  std::vector<Run> kept;
  for (const Run& run : runs) {
    if (names.count(run.name)) kept.push_back(run);
  }
  return kept;
}

std::vector<Run> startupRuns(const std::string& folder) {
  const std::string out = folder + "/startup.out";
  const std::string noData = folder + "/no-data";
  std::vector<Run> runs;
  Run trueRun = newRun("/bin/true", "startup");
  trueRun.timed = [=] { return runProgram(folder, {"/bin/true"}, "", out); };
  trueRun.outputs = [] { return shown("as expected"); };
  trueRun.checkedByReference = false;
  runs.push_back(trueRun);

  Run version = newRun("gridsifter --version", "startup");
  version.timed = [=] { return runProgram(folder, {"./gridsifter", "--version"}, "", out); };
  version.outputs = [=] {
    const std::string text = fileText(out);
    return shown(text.rfind("gridsifter ", 0) == 0 ? "as expected" : "UNEXPECTED output");
  };
  version.checkedByReference = false;
  version.target = against("/bin/true", 3);
  runs.push_back(version);

  // The program looks for the data file in its own folder: a copy of it in a folder without one.
  Run notFound = newRun("dialog, data file not found", "startup");
  notFound.timed = [=] { return runProgram(noData, {"./gridsifter"}, "\n", out); };
  notFound.outputs = [=] {
    std::string text = fileText(out);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return shown(text.find("not found") != std::string::npos ? "as expected" : "UNEXPECTED output");
  };
  notFound.checkedByReference = false;
  notFound.target = against("/bin/true", 3);
  runs.push_back(notFound);
  return runs;
}

struct CdoBox {
  const char* name;
  const char* operation;
};

// CDO takes WEST,EAST,SOUTH,NORTH; a box across the date line as an east longitude beyond 180.
const CdoBox kCdoBoxes[] = {{"small box", "sellonlatbox,-10,20,30,45"},
                            {"date-line box", "sellonlatbox,170,190,-10,10"}};

std::vector<Run> cdoRuns(const std::string& folder, const std::string& ncName) {
  std::vector<Run> runs;
  for (const CdoBox& box : kCdoBoxes) {
    const std::string cdoName = std::string("cdo ") + box.name;
    const std::string cdoOut = folder + "/cdo-out.nc";
    Run cdo = newRun(cdoName, "cdo", ncName);
    cdo.prepare = [=] { std::remove(cdoOut.c_str()); };
    cdo.timed = [=] { return runProgram(folder, {"cdo", "-s", box.operation, ncName, "cdo-out.nc"}, "", "/dev/null"); };
    cdo.outputs = [=] {
      const long long bytes = sizeOf(cdoOut);
      return shown(bytes > 0 ? "wrote its file" : "WROTE NOTHING", bytes);
    };
    cdo.checkedByReference = false;
    runs.push_back(cdo);

    for (const DialogBox& dialogBox : kDialogBoxes) {
      if (std::string(dialogBox.name) != box.name) continue;
      Run ours = dialogRun(folder, dialogBox);
      ours.referenceKey = ours.name;
      ours.name = std::string("ours ") + box.name;
      ours.target = against(cdoName, 0.25);
      runs.push_back(ours);
    }
  }
  return runs;
}

void append(std::vector<Row>& all, const std::vector<Row>& rows) { all.insert(all.end(), rows.begin(), rows.end()); }

int usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s FOLDER [ROUNDS] [--only PART,...]\n  parts: floors, dialog, extract, scattered, polygons, "
               "startup, cdo\n",
               program);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // A floor runs as a program of its own, so that its peak is measured as the program's are.
  if (argc == 4 && std::string(argv[1]) == "--floor") {
    return std::string(argv[2]) == "read" ? readFloor(argv[3]) : mappedFloor(argv[3]);
  }
  if (argc < 2) return usage(argv[0]);
  const std::string folder = argv[1];
  int rounds = 5;
  std::set<std::string> parts(std::begin(kParts), std::end(kParts));
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    std::string list;
    if (arg == "--only" && i + 1 < argc) {
      list = argv[++i];
    } else if (arg.rfind("--only=", 0) == 0) {
      list = arg.substr(7);
    } else if (!arg.empty() && std::all_of(arg.begin(), arg.end(), ::isdigit) && std::atoi(arg.c_str()) > 0) {
      rounds = std::atoi(arg.c_str());
      continue;
    } else {
      return usage(argv[0]);
    }
    parts.clear();
    for (size_t start = 0; start <= list.size();) {
      const size_t end = std::min(list.find(',', start), list.size());
      const std::string part = list.substr(start, end - start);
      if (std::find(std::begin(kParts), std::end(kParts), part) == std::end(kParts)) return usage(argv[0]);
      parts.insert(part);
      start = end + 1;
    }
  }
  std::signal(SIGPIPE, SIG_IGN);

  const std::string host = hostLine();
  std::printf("%s\n", host.c_str());
  std::printf("data: %s/%s, %lld bytes; %d rounds%s\n", folder.c_str(), kDataFile, sizeOf(folder + "/" + kDataFile),
              rounds, rounds < 5 ? " (fewer than 5: a quick look, not a result)" : "");
  std::printf("load average at start: %s\n\n", loadAverage().c_str());

  References references = loadReferences(folder);
  std::vector<Row> summary;
  std::string kind;

  const std::vector<Run> wholeFile = chosen(wholeFileRuns(folder), parts);
  if (!wholeFile.empty()) {
    dropFromCache(folder + "/" + kDataFile);
    bool ready = true;
    for (const Run& run : wholeFile) {
      if (run.part == "scattered") ready = writeScatteredRegions(folder);
    }
    if (ready) {
      const std::vector<Result> results = measureRounds("whole file", wholeFile, rounds, folder, references);
      kind = hostKind(wholeFile, results);
      std::printf("%s\n\n", kind.c_str());
      const std::vector<Row> rows = rowsOf(wholeFile, results);
      printRows(rows);
      append(summary, rows);
    }
    std::filesystem::remove_all(folder + "/out");
  }

  if (parts.count("startup")) {
    std::filesystem::create_directories(folder + "/no-data");
    std::filesystem::copy_file(folder + "/gridsifter", folder + "/no-data/gridsifter",
                               std::filesystem::copy_options::overwrite_existing);
    const std::vector<Run> runs = startupRuns(folder);
    for (const Run& run : runs) run.timed();  // once untimed, so that every program file is in the cache
    const std::vector<Result> results = measureRounds("start-up", runs, kStartupRounds, folder, references);
    const std::vector<Row> rows = rowsOf(runs, results);
    printRows(rows);
    append(summary, rows);
  }

  if (parts.count("cdo")) {
    const std::string ncName = std::string(kDataFile) + ".nc";
    if (!onPath("cdo")) {
      std::printf("cdo: skipped, no cdo on the PATH\n\n");
    } else if (!makeCdoInput(folder, ncName)) {
      std::printf("cdo: skipped, the grid as netCDF could not be made\n\n");
    } else {
      const std::vector<Run> runs = cdoRuns(folder, ncName);
      const std::vector<Result> results = measureRounds("cdo", runs, rounds, folder, references);
      const std::vector<Row> rows = rowsOf(runs, results);
      printRows(rows);
      append(summary, rows);
      std::remove((folder + "/cdo-out.nc").c_str());
    }
  }

  saveReferences(references);
  std::printf("load average at end: %s\n\n", loadAverage().c_str());
  printSummary(host, kind, summary);
  return 0;
}
