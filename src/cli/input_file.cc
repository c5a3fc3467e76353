#include "cli/input_file.h"

#include <cerrno>
#include <cstdio>

int readTextFile(const std::string& path, std::string& text) {
  text.clear();
  FILE* const file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return errno;
  int failure = 0;
  errno = 0;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  if (std::ferror(file)) failure = errno != 0 ? errno : EIO;
  std::fclose(file);
  return failure;
}
