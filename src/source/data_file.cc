/*
 * Picks the data file's path in order: the path given, else the default name in the current
 * folder, else that name in the program's folder when that folder is known.
 */
#include "source/data_file.h"
#include "grid/data_file_layout.h"

#include <sys/stat.h>

#include "text/program_folder.h"

bool findDataFile(const std::string& given, std::string& path, std::string& error) {
  // A given path is taken without any check; only the default locations are tested with stat.
  if (!given.empty()) {
    path = given;
    return true;
  }
  struct stat status;
  if (stat(kDefaultDataFileName, &status) == 0) {
    path = kDefaultDataFileName;
    return true;
  }
  const std::string folder = programFolder();
  const std::string beside = folder + kDefaultDataFileName;
  // With an empty folder, `beside` is the bare default name, already tested in the current folder,
  // so it is skipped.
  if (!folder.empty() && stat(beside.c_str(), &status) == 0) {
    path = beside;
    return true;
  }
  error = std::string("no data file: ") + kDefaultDataFileName + " is neither in the current folder nor in " + folder +
          " (give its path with --data FILE)";
  return false;
}
