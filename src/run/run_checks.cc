#include "run/run_checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "commit/output_folder.h"
#include "netcdf/netcdf_module.h"
#include "text/shown_text.h"

namespace {

// `folder` (which exists, as `status` shows) must be a folder the run may write in; `cannot` says
// what the run could then not do. The words are those of the stage's own checks.
bool takesWrites(const std::string& folder, const struct stat& status, const std::string& cannot, std::string& error) {
  if (!S_ISDIR(status.st_mode)) {
    error = "the output folder " + shownPath(folder) + " is not a folder";
    return false;
  }
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    error = cannot + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// The output folder as the stage is made in it: an existing one must be a folder the run may write
// in; a missing one is made with its missing parents, below the nearest that exists, which must be a
// folder the run may make folders in.
bool outputFolderUsable(const std::string& path, std::string& error) {
  struct stat status;
  if (stat(path.c_str(), &status) == 0) {
    return takesWrites(path, status, "cannot write in the output folder " + shownPath(path), error);
  }
  // Missing: the nearest part of the path that exists decides, as the folders are made from it on.
  std::string missing = path;
  while (true) {
    const size_t slash = missing.find_last_of('/', missing.size() > 1 ? missing.size() - 2 : 0);
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : missing.substr(0, slash);
    if (stat(parent.c_str(), &status) == 0) {
      return takesWrites(parent, status, "cannot make the output folder " + shownPath(missing), error);
    }
    missing = parent;
  }
}

}  // namespace

bool checkBeforeReading(const ExtractOptions& options, std::string& error) {
  const std::string outDir = options.outDir.empty() ? "." : options.outDir;
  if (!checkOutputFolderPath(outDir, error) || !outputFolderUsable(outDir, error)) return false;
  // A run that writes netCDF needs the module: it is loaded now, not after the pass.
  return !options.formats[kNetcdfFormat] || loadNetcdfModule(error) != nullptr;
}

std::string absoluteDataPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}
