#include "support/temp_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A death test's child ends through exit() and runs this destructor as well, while its parent
// still uses the folders: only the process that made them removes them.
struct MadeFolders {
  std::mutex lock;
  std::vector<fs::path> folders;
  pid_t owner = getpid();
  ~MadeFolders() {
    if (getpid() != owner) return;
    std::error_code ignored;
    for (const fs::path& folder : folders) fs::remove_all(folder, ignored);
  }
};
MadeFolders madeFolders;

}  // namespace

std::string tempPath(const std::string& name) {
  static std::atomic<int> made{0};
  return ::testing::TempDir() + "gs-" + std::to_string(getpid()) + "-" + std::to_string(made++) + "-" + name;
}

std::string makeTempFolder(const std::string& name) {
  const fs::path folder = tempPath(name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::lock_guard<std::mutex> guard(madeFolders.lock);
  madeFolders.folders.push_back(folder);
  return folder.string();
}
