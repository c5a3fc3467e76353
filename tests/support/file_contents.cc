/*
 * Reads and writes whole files as binary, tests whether a path exists, and lists a folder's names
 * in a fixed order.
 */
#include "support/file_contents.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void writeFile(const std::string& path, std::string_view content) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
}

bool fileExists(const std::string& path) {
  struct stat status;
  // lstat does not follow links, so a dangling link still counts as existing.
  return lstat(path.c_str(), &status) == 0;
}

std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error_code form, an unreadable folder yields no entries instead of an exception.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified, so names are sorted to make results repeatable.
  std::sort(names.begin(), names.end());
  return names;
}
