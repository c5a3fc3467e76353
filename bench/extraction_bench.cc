// Complete extractions on a full-size data file, each round beside `wc -l` on the same file.
//
// Usage: extraction_bench FOLDER [ROUNDS]
// FOLDER holds the program and the data file. Prints, per box, the median wall time, the median of the
// per-round ratio to `wc -l`, the peak resident memory and the sizes of the two output files, and
// checks the outputs against FOLDER/reference.sums when that file exists (written on the first run).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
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
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "%s ended with status %d\n", argv[0].c_str(), status);
  return {seconds, usage.ru_maxrss};
}

uint64_t checksum(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  uint64_t hash = 1469598103934665603ull;
  std::vector<char> block(1 << 20);
  while (file) {
    file.read(block.data(), static_cast<std::streamsize>(block.size()));
    for (std::streamsize i = 0; i < file.gcount(); ++i) hash = (hash ^ static_cast<unsigned char>(block[i])) * 1099511628211ull;
  }
  return hash;
}

long long sizeOf(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? static_cast<long long>(status.st_size) : -1;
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

  // Warm the page cache once.
  run(folder, {"wc", "-l", kDataFile}, "", "/dev/null");

  std::printf("%-14s %10s %10s %8s %12s %14s %12s  %s\n", "box", "median s", "wc -l s", "ratio", "peak RSS MB",
              ".TSF bytes", ".XY bytes", "outputs");
  for (const Box& box : kBoxes) {
    std::vector<double> times, wcTimes, ratios;
    long peak = 0;
    for (int round = 0; round < rounds; ++round) {
      const Measured wc = run(folder, {"wc", "-l", kDataFile}, "", "/dev/null");
      const Measured m = run(folder, {"./gridsifter"}, box.answers, console);
      times.push_back(m.seconds);
      wcTimes.push_back(wc.seconds);
      ratios.push_back(m.seconds / wc.seconds);
      peak = std::max(peak, m.peakKilobytes);
    }
    char sums[128];
    std::snprintf(sums, sizeof sums, "%016llx %016llx %016llx", static_cast<unsigned long long>(checksum(tsf)),
                  static_cast<unsigned long long>(checksum(xy)), static_cast<unsigned long long>(checksum(console)));
    std::string verdict = "reference written";
    if (!reference.empty()) verdict = reference[box.name] == sums ? "identical to reference" : "DIFFER from reference";
    if (newReference.is_open()) newReference << box.name << '\t' << sums << '\n';
    std::printf("%-14s %10.3f %10.3f %8.2f %12.1f %14lld %12lld  %s\n", box.name, median(times), median(wcTimes),
                median(ratios), static_cast<double>(peak) / 1024.0, sizeOf(tsf), sizeOf(xy), verdict.c_str());
  }
  return 0;
}
