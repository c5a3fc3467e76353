// Progress of the pass over the data file on standard error: one line rewritten in place while the
// file is read, cleared at the end. Only for a terminal; scripts and logs get nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

struct Progress {
  bool shown = false;
  std::string name;
  int64_t total = 0;  // bytes the pass reads
  std::chrono::steady_clock::time_point start;
  std::chrono::steady_clock::time_point lastShown;
};

Progress startProgress(bool shown, const std::string& name, int64_t total);
void reportProgress(Progress& progress, int64_t bytesRead);
void endProgress(Progress& progress);
