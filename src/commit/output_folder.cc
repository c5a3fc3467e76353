#include "commit/output_folder.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "commit/commit_journal.h"
#include "text/shown_text.h"

namespace {

bool startsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// A folder name this program gives its stage and aside folders.
bool isRunFolderName(std::string_view name) { return startsWith(name, kStagePrefix) || startsWith(name, kAsidePrefix); }

// The first part of `path` (as resolved, then as given) that is a run's folder, or "".
std::string runFolderOn(const std::string& path) {
  size_t at = 0;
  while (at < path.size()) {
    const size_t slash = path.find('/', at);
    const size_t end = slash == std::string::npos ? path.size() : slash;
    if (isRunFolderName(std::string_view(path).substr(at, end - at))) return path.substr(0, end);
    at = end + 1;
  }
  return "";
}

}  // namespace

bool checkOutputFolderPath(const std::string& outDir, std::string& error) {
  const std::string shown = shownPath(outDir);
  // Each part of the path, from the first: a link must lead somewhere, and once a part is missing the
  // rest is made by the run.
  std::string existing;  // the longest part of the path that exists
  for (size_t end = 0; end != std::string::npos;) {
    end = outDir.find('/', end + 1);
    const std::string part = outDir.substr(0, end);
    if (part.empty() || part.back() == '/') continue;
    struct stat status;
    if (stat(part.c_str(), &status) == 0) {
      // A part that is no folder is the folder checks' to name, as the run meets it.
      if (!S_ISDIR(status.st_mode)) break;
      existing = part;
      continue;
    }
    const int reason = errno;
    struct stat link;
    if (reason == ELOOP) {
      error = "the output folder " + shown + " cannot be reached: " + shownPath(part) +
              " is a symbolic link that leads round in a loop";
      return false;
    }
    if (reason == ENOENT && lstat(part.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      char target[PATH_MAX] = {};
      const ssize_t n = readlink(part.c_str(), target, sizeof target - 1);
      error = "the output folder " + shown + " cannot be made: " + shownPath(part) + " is a symbolic link to " +
              (n > 0 ? shownPath(std::string_view(target, static_cast<size_t>(n))) : std::string("nowhere")) +
              ", which does not exist";
      return false;
    }
    if (reason != ENOENT) {
      error = "the output folder " + shown + " cannot be reached: " + shownPath(part) + ": " + std::strerror(reason);
      return false;
    }
    break;
  }
  // Inside a run's stage or aside folder, whatever links lead there.
  char resolved[PATH_MAX];
  const std::string base = existing.empty() ? "." : existing;
  const std::string rest = existing.empty() ? "/" + outDir : outDir.substr(existing.size());
  const std::string real = (realpath(base.c_str(), resolved) != nullptr ? std::string(resolved) : base) + rest;
  for (const std::string& path : {outDir, real}) {
    const std::string folder = runFolderOn(path);
    if (folder.empty()) continue;
    const std::string what =
        "a folder in which a run of gridsifter extract keeps files until they are in place, and which it removes "
        "with all it holds";
    error = folder == path ? "the output folder " + shown + " is named as " + what + ": choose another folder"
                           : "the output folder " + shown + " lies inside " + shownPath(folder) + ", " + what +
                                 ": choose a folder outside it";
    return false;
  }
  return true;
}
