// Complete extractions on a full-size data file, each round beside `wc -l` on the same file.
//
// Usage: extraction_bench FOLDER [ROUNDS]
// FOLDER holds the program and the data file. Prints, per box, the median wall time, the median of the
// per-round ratio to `wc -l`, the peak resident memory and the sizes of the two output files, and
// checks the outputs against FOLDER/reference.sums when that file exists (written on the first run).
// Then the command line's extractions, each against the run it is measured by (the dialog's small
// box, or the command line's own whole globe as a time-series file), alternating which goes first.
//
// The program reuses existing output files and leaves them untouched when it writes nothing (a box
// without land), so both are deleted before every run; the checksums are taken after every run, and
// a box counts as identical only when every one of its runs gave the reference outputs.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

const char* kDataFile = "scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new";

struct Box {
  const char* name;
  const char* answers;
};

const Box kBoxes[] = {
    {"small box", "\n45.0\n30.0\n20.0\n-10.0\nT\n1901\n2016\nT\n"},
    {"date-line box", "\n10.0\n-10.0\n-170.0\n170.0\nT\n1901\n2016\nT\n"},
    {"whole globe", "\n90.0\n-90.0\n180.0\n-180.0\nT\n1901\n2016\nT\n"},
};

struct Measured {
  double seconds;
  long peakKilobytes;
  bool ok;  // exited normally with status 0
};

// Runs `argv` in `folder` with `input` on standard input and standard output going to `outPath`.
Measured run(const std::string& folder, const std::vector<std::string>& argv, const std::string& input,
             const std::string& outPath) {
  int in[2];
  if (pipe(in) != 0) std::perror("pipe");
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    close(in[0]);
    close(in[1]);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    close(out);
    if (chdir(folder.c_str()) != 0) _exit(127);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(in[0]);
  if (!input.empty() && write(in[1], input.data(), input.size()) < 0) std::perror("write");
  close(in[1]);
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!ok) std::fprintf(stderr, "%s ended with status %d\n", argv[0].c_str(), status);
  return {seconds, usage.ru_maxrss, ok};
}

// A file's checksum, eight bytes at a time (the time-series file of the whole globe is 2/3 GB), with
// its length mixed in; "missing" when there is no such file.
std::string checksum(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return "missing";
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
      hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
      hash ^= hash >> 29;
    }
    length += bytes;
  }
  close(fd);
  char text[40];
  std::snprintf(text, sizeof text, "%016llx:%llu", static_cast<unsigned long long>(hash ^ length),
                static_cast<unsigned long long>(length));
  return text;
}

long long sizeOf(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? static_cast<long long>(status.st_size) : -1;
}

// 500 stations spread over the globe (about two thirds of them at sea, most of those with land
// within reach) and 20 boxes of 5 x 5 degrees, the same every time.
void writeStudyRegions(const std::string& folder) {
  uint64_t state = 12345;
  const auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  std::ofstream stations(folder + "/stations.csv");
  stations << "name,lat,lon\n";
  for (int k = 0; k < 500; ++k) stations << "s" << k << "," << -50 + 120 * next() << "," << -180 + 360 * next() << "\n";
  std::ofstream boxes(folder + "/boxes.csv");
  boxes << "name,north,south,east,west\n";
  for (int k = 0; k < 20; ++k) {
    const int south = -45 + static_cast<int>(100 * next()), west = -180 + static_cast<int>(355 * next());
    boxes << "b" << k << "," << south + 5 << "," << south << "," << west + 5 << "," << west << "\n";
  }
}

struct Extraction {
  const char* name;
  std::vector<std::string> arguments;  // after "extract"
  const char* measuredBy;              // the dialog's small box, or the whole globe as .TSF
  const char* target;
};

long long folderBytes(const std::string& folder, const std::string& suffix) {
  long long bytes = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      bytes += static_cast<long long>(entry.file_size());
    }
  }
  return bytes;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER [ROUNDS]\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  const std::string tsf = folder + "/" + kDataFile + ".TSF";
  const std::string xy = folder + "/" + kDataFile + ".XY";
  const std::string console = folder + "/console.out";

  std::map<std::string, std::string> reference;
  const std::string referencePath = folder + "/reference.sums";
  {
    std::ifstream file(referencePath);
    std::string box, sums;
    while (std::getline(file, box, '\t') && std::getline(file, sums)) reference[box] = sums;
  }
  std::ofstream newReference;
  if (reference.empty()) newReference.open(referencePath);

  // The data file as it is after a first reading from the disk: a file the generator has just
  // written sits in the cache in the small pieces it was written in, which every mapping then pays
  // for; read back from the disk it comes in huge pages, as a user's data file does.
  {
    const std::string path = folder + "/" + kDataFile;
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0 || fdatasync(fd) != 0 || posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0) {
      std::fprintf(stderr, "could not drop %s from the cache; timings depend on how it got there\n", path.c_str());
    }
    if (fd >= 0) close(fd);
  }
  run(folder, {"wc", "-l", kDataFile}, "", "/dev/null");

  auto loadAverage = [] {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
  };
  std::printf("load average at start: %s\n", loadAverage().c_str());
  std::printf("%-14s %10s %10s %8s %12s %14s %12s  %s\n", "box", "median s", "wc -l s", "ratio", "peak RSS MB",
              ".TSF bytes", ".XY bytes", "outputs");
  for (const Box& box : kBoxes) {
    std::vector<double> times, wcTimes, ratios;
    long peak = 0;
    std::string sums;
    bool allOk = true;
    bool allSame = true;
    for (int round = 0; round < rounds; ++round) {
      const Measured wc = run(folder, {"wc", "-l", kDataFile}, "", "/dev/null");
      std::remove(tsf.c_str());
      std::remove(xy.c_str());
      std::remove(console.c_str());
      const Measured m = run(folder, {"./gridsifter"}, box.answers, console);
      times.push_back(m.seconds);
      wcTimes.push_back(wc.seconds);
      ratios.push_back(m.seconds / wc.seconds);
      peak = std::max(peak, m.peakKilobytes);
      allOk = allOk && m.ok;
      const std::string these = checksum(tsf) + " " + checksum(xy) + " " + checksum(console);
      if (round > 0 && these != sums) allSame = false;
      sums = these;
    }
    std::string verdict = "reference written";
    if (!reference.empty()) verdict = reference[box.name] == sums ? "identical to reference" : "DIFFER from reference";
    if (!allSame) verdict = "DIFFER between rounds";
    if (!allOk) verdict += ", FAILED runs";
    if (newReference.is_open() && allSame && allOk) newReference << box.name << '\t' << sums << '\n';
    std::printf("%-14s %10.3f %10.3f %8.2f %12.1f %14lld %12lld  %s\n", box.name, median(times), median(wcTimes),
                median(ratios), static_cast<double>(peak) / 1024.0, sizeOf(tsf), sizeOf(xy), verdict.c_str());
  }
  std::printf("load average at end: %s\n", loadAverage().c_str());

  writeStudyRegions(folder);
  const std::string data = std::string("--data=") + kDataFile;
  const std::vector<Extraction> extractions = {
      {"extract small box", {data, "--box", "small=45,30,20,-10", "--format", "tsf,xy"}, "dialog", "<= 1.05"},
      {"station study", {data, "--regions", "stations.csv", "--regions", "boxes.csv", "--format", "tsf,xy,csv"}, "dialog",
       "<= 1.5, <= 64 MB"},
      {"globe csv", {data, "--box", "globe=90,-90,180,-180", "--format", "csv"}, "globe tsf", ">= 400 MB/s"},
      {"globe nc", {data, "--box", "globe=90,-90,180,-180", "--format", "nc"}, "globe tsf", "<= 5 (default level)"},
      {"globe nc level 1", {data, "--box", "globe=90,-90,180,-180", "--format", "nc", "--nc-deflate", "1"}, "globe tsf", ""},
      {"globe pictures", {data, "--box", "globe=90,-90,180,-180", "--format", "tsf,svg,mean"}, "globe tsf", "<= 1.10"},
  };
  const std::vector<std::string> globeTsf = {data, "--box", "globe=90,-90,180,-180", "--format", "tsf"};
  const Box& smallBox = kBoxes[0];
  std::printf("\n%-18s %10s %10s %8s %12s %14s  %s\n", "command line", "median s", "against s", "ratio", "peak RSS MB",
              "output MB/s", "target");
  for (const Extraction& e : extractions) {
    std::vector<double> times, against, ratios, rates;
    long peak = 0;
    bool allOk = true;
    const std::string out = folder + "/out";
    for (int round = 0; round < rounds; ++round) {
      Measured m{}, a{};
      const auto measureThis = [&] {
        std::filesystem::remove_all(out);
        std::vector<std::string> argv = {"./gridsifter", "extract", "--quiet", "--out", "out"};
        argv.insert(argv.end(), e.arguments.begin(), e.arguments.end());
        run(folder, {"cat", kDataFile}, "", "/dev/null");
        m = run(folder, argv, "", "/dev/null");
      };
      const auto measureAgainst = [&] {
        run(folder, {"cat", kDataFile}, "", "/dev/null");
        if (std::string(e.measuredBy) == "dialog") {
          std::remove(tsf.c_str());
          std::remove(xy.c_str());
          a = run(folder, {"./gridsifter"}, smallBox.answers, console);
        } else {
          std::filesystem::remove_all(folder + "/against");
          std::vector<std::string> argv = {"./gridsifter", "extract", "--quiet", "--out", "against"};
          argv.insert(argv.end(), globeTsf.begin(), globeTsf.end());
          a = run(folder, argv, "", "/dev/null");
        }
      };
      if (round % 2 == 0) {
        measureThis();
        measureAgainst();
      } else {
        measureAgainst();
        measureThis();
      }
      times.push_back(m.seconds);
      against.push_back(a.seconds);
      ratios.push_back(m.seconds / a.seconds);
      rates.push_back(static_cast<double>(folderBytes(out, std::string(e.name) == "globe csv" ? ".csv" : "")) / m.seconds / 1e6);
      peak = std::max(peak, m.peakKilobytes);
      allOk = allOk && m.ok && a.ok;
    }
    std::string verdict = allOk ? "" : ", FAILED runs";
    if (std::string(e.name) == "extract small box" && checksum(out + "/small.TSF") != checksum(tsf)) verdict += ", DIFFERS from the dialog";
    std::printf("%-18s %10.3f %10.3f %8.2f %12.1f %14.0f  %s%s\n", e.name, median(times), median(against), median(ratios),
                static_cast<double>(peak) / 1024.0, median(rates), e.target, verdict.c_str());
  }
  std::filesystem::remove_all(folder + "/out");
  std::filesystem::remove_all(folder + "/against");
  std::printf("load average at end: %s\n", loadAverage().c_str());
  return 0;
}
