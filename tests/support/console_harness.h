// A run record whose console reads from and writes to memory files, for testing phases in-process.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "dialog/run_state.h"

struct ConsoleHarness {
  std::unique_ptr<RunState> state;
  explicit ConsoleHarness(std::string_view input = {});
  ~ConsoleHarness();
  // Everything the program has written to standard output so far.
  std::string output() const;
};
