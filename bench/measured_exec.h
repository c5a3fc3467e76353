// Programs timed by a benchmark run under the small spawner measure_peak, so that the peak memory
// reported is the program's own, not the benchmark's (see tools/measure_peak.cc).
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

inline constexpr int kPeakReportFd = 3;

// In a forked child whose descriptor kPeakReportFd is the write end of the report pipe: runs `argv`
// (its first word looked up on the PATH) under the spawner. Returns only when that failed.
inline int execMeasured(const std::vector<std::string>& argv) {
  std::vector<char*> args{const_cast<char*>(GRIDSIFTER_MEASURE_PEAK), const_cast<char*>("3")};
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  return 127;
}

// Reads the spawner's report from `fd` (after the spawner ended): the program's wait status and
// its peak in KiB. False when there is none (the spawner could not run).
inline bool readPeakReport(int fd, int& status, long& peakKib) {
  char text[64] = {};
  ssize_t got = 0;
  for (ssize_t n; got < static_cast<ssize_t>(sizeof text) - 1 && (n = read(fd, text + got, sizeof text - 1 - got)) > 0;)
    got += n;
  return std::sscanf(text, "%d %ld", &status, &peakKib) == 2;
}
