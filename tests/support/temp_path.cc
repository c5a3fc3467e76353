#include "support/temp_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>

std::string tempPath(const std::string& name) {
  static std::atomic<int> made{0};
  return ::testing::TempDir() + "gs-" + std::to_string(getpid()) + "-" + std::to_string(made++) + "-" + name;
}
