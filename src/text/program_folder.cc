/*
 * Finds the running program's folder by reading the /proc/self/exe link and keeping it up to its
 * last slash.
 */
#include "text/program_folder.h"

#include <unistd.h>

#include <cerrno>

std::string programFolder() {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<size_t>(length) >= path.size()) {
    if (length >= 0) errno = ENAMETOOLONG;
    return "";
  }
  path.resize(static_cast<size_t>(length));
  return path.substr(0, path.rfind('/') + 1);
}
