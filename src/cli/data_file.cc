/*
 * Finds the data file an extraction reads and opens it: findDataFile picks a path, then
 * openDataFile opens it, fills `status` and refuses a folder.
 */
#include "cli/data_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text/program_folder.h"

bool findDataFile(const ExtractOptions& options, std::string& path, std::string& error) {
  // A given path is taken without checking that it exists; opening it reports any failure.
  if (!options.dataFile.empty()) {
    path = options.dataFile;
    return true;
  }
  struct stat status;
  if (stat(kDefaultDataFileName, &status) == 0) {
    path = kDefaultDataFileName;
    return true;
  }
  const std::string folder = programFolder();
  const std::string beside = folder + kDefaultDataFileName;
  // An empty program folder would only repeat the current-folder name already tried.
  if (!folder.empty() && stat(beside.c_str(), &status) == 0) {
    path = beside;
    return true;
  }
  error = std::string("no data file: ") + kDefaultDataFileName + " is neither in the current folder nor in " + folder +
          " (give its path with --data FILE)";
  return false;
}

int openDataFile(const std::string& path, struct stat& status, std::string& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || fstat(fd, &status) != 0) {
    // The message is built before close, so errno still names the failing open or fstat.
    error = "cannot open the data file " + path + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return -1;
  }
  if (S_ISDIR(status.st_mode)) {
    error = "the data file " + path + " is a folder";
    close(fd);
    return -1;
  }
  return fd;
}
