/*
 * Keeps an extraction's files in a hidden stage folder inside the output folder until commitStage
 * renames each planned name into place. openStage makes the folders and the stage with mkdtemp,
 * records the stage as active and installs one handler for interrupting signals. planStagedNames
 * must follow it, since the paths it builds for the handler start with stageDir. Replacing that
 * path list and committing both run with all signals blocked, so the handler never sees a
 * half-built list or a half-done move. The destructor discards any stage that was not committed.
 */
#include "extract/staged_files.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>


namespace {

// What the signal handler removes when the run is interrupted. The paths are made before any file is
// written and never change afterwards, so the handler only reads finished strings.
const StagedFiles* active = nullptr;
// Full staged paths, built ahead of time so the handler only walks finished strings and allocates
// nothing.
std::vector<std::string> activePaths;

// Does nothing once commit or discard has cleared `active`, so a signal after a successful commit
// removes no output.
void removeActive() {
  if (active == nullptr) return;
  for (const std::string& path : activePaths) unlink(path.c_str());
  rmdir(active->stageDir.c_str());
}

// After the cleanup the default action is restored and the signal raised again, so the process
// ends as that signal would have ended it.
void onInterrupt(int signalNumber) {
  removeActive();
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

bool makeFolders(const std::string& path, std::string& error) {
  struct stat status;
  if (stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return true;
    error = "the output folder " + path + " is not a folder";
    return false;
  }
  // The search starts before the last character so a trailing slash is skipped: for "a/b/" the
  // parent is "a". Requiring slash > 0 stops "/x" from recursing on an empty parent.
  const size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
  if (slash != std::string::npos && slash > 0 && !makeFolders(path.substr(0, slash), error)) return false;
  // EEXIST counts as success: a folder that appeared between the stat and this call is fine.
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
    error = "cannot make the output folder " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

const int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

}  // namespace

bool openStage(StagedFiles& staged, const std::string& outDir, std::string& error) {
  staged.outDir = outDir.empty() ? "." : outDir;
  if (!makeFolders(staged.outDir, error)) return false;
  std::string pattern = staged.outDir + "/.gridsifter-partial-XXXXXX";
  // mkdtemp rewrites the six X's in place, so `pattern` then holds the new folder's name.
  if (mkdtemp(pattern.data()) == nullptr) {
    error = "cannot write in the output folder " + staged.outDir + ": " + std::strerror(errno);
    return false;
  }
  staged.stageDir = pattern;
  active = &staged;
  for (const int s : kInterrupts) signal(s, onInterrupt);
  return true;
}

void planStagedNames(StagedFiles& staged, std::vector<std::string> names) {
  // Signals are held off while the list the handler reads is replaced.
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  staged.names = std::move(names);
  activePaths.clear();
  for (const std::string& name : staged.names) activePaths.push_back(stagedPath(staged, name));
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

std::string stagedPath(const StagedFiles& staged, const std::string& name) { return staged.stageDir + "/" + name; }

void discardStage(const StagedFiles& staged) {
  for (const std::string& name : staged.names) unlink(stagedPath(staged, name).c_str());
  rmdir(staged.stageDir.c_str());
  if (active == &staged) active = nullptr;
}

StagedFiles::~StagedFiles() {
  if (!committed && !stageDir.empty()) discardStage(*this);
}

bool commitStage(StagedFiles& staged, std::string& error) {
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  bool ok = true;
  for (const std::string& name : staged.names) {
    const std::string from = stagedPath(staged, name);
    // A name the run did not write (a region without cells has no netCDF file) is not there to move.
    if (rename(from.c_str(), (staged.outDir + "/" + name).c_str()) != 0 && errno != ENOENT) {
      error = "cannot move " + from + " to " + staged.outDir + "/" + name + ": " + std::strerror(errno);
      ok = false;
      break;
    }
  }
  // After a failed rename the stage stays active and uncommitted, so the files not yet moved are
  // removed later by the destructor or a signal; files already moved stay in the output folder.
  if (ok) {
    rmdir(staged.stageDir.c_str());
    active = nullptr;
    staged.committed = true;
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return ok;
}
