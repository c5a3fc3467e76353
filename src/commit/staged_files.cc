#include "commit/staged_files.h"

#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "commit/commit_journal.h"
#include "commit/output_folder.h"
#include "text/buffered_writer.h"
#include "text/shown_text.h"

namespace {

// What the signal handler removes when the run is interrupted. The paths are made before the handler
// can see them and never change afterwards, so the handler only reads finished strings.
const StagedFiles* active = nullptr;
std::vector<std::string> activePaths;
const char* activeLock = nullptr;
const std::vector<std::string>* activeMadeFolders = nullptr;

void removeMadeFolders(const std::vector<std::string>& folders) {
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) rmdir(folder->c_str());
}

void removeActive() {
  if (active != nullptr) {
    for (const std::string& path : activePaths) unlink(path.c_str());
    rmdir(active->stageDir.c_str());
  }
  if (activeLock != nullptr) unlink(activeLock);
  if (activeMadeFolders != nullptr) removeMadeFolders(*activeMadeFolders);
}

void onInterrupt(int signalNumber) {
  removeActive();
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

const int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Holds off the signals above (and every other) while the handler's state or the folder changes.
struct SignalsHeld {
  sigset_t before;
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before, nullptr); }
};

// Makes `path` and its missing parents, recording each folder it makes in `made`, outermost first.
bool makeFolders(const std::string& path, std::vector<std::string>& made, std::string& error) {
  struct stat status;
  if (stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return true;
    error = "the output folder " + shownPath(path) + " is not a folder";
    return false;
  }
  const size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
  if (slash != std::string::npos && slash > 0 && !makeFolders(path.substr(0, slash), made, error)) return false;
  if (mkdir(path.c_str(), 0777) == 0) {
    made.push_back(path);
  } else if (errno != EEXIST || stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    // Made meanwhile by another program is as good; anything else in its place is not.
    error =
        "cannot make the output folder " + shownPath(path) + ": " + std::strerror(errno == EEXIST ? ENOTDIR : errno);
    return false;
  }
  return true;
}

// Makes a folder of the run's (its stage or aside folder) from `pattern` with its mark, so that it is
// known as one when a stopped run leaves it behind. False with `error` set; nothing is left then.
bool makeRunFolder(std::string& pattern, const std::string& outDir, std::string& error) {
  if (mkdtemp(pattern.data()) == nullptr) {
    error = "cannot write in the output folder " + shownPath(outDir) + ": " + std::strerror(errno);
    return false;
  }
  const std::string mark = pattern + "/" + kRunFolderMark;
  if (!writeNewFile(mark, kRunFolderMarkText, error)) {
    unlink(mark.c_str());
    rmdir(pattern.c_str());
    return false;
  }
  return true;
}

// Removes a run folder that holds nothing but its mark (or not even that).
void removeRunFolder(const std::string& folder) {
  unlink((folder + "/" + kRunFolderMark).c_str());
  rmdir(folder.c_str());
}

// The longest path the run uses for each file is its name in the stage. A path the system cannot take
// is refused before anything is made, rather than found out half way through the writing.
bool checkPathLengths(const std::string& outDir, const std::vector<std::string>& names, std::string& error) {
  const size_t stageLength = outDir.size() + 1 + std::strlen(kStagePrefix) + 6;
  for (const std::string& name : names) {
    const size_t length = stageLength + 1 + name.size();
    if (length < PATH_MAX) continue;
    error = "the output folder's path is too long: the run's file " + name + " would be written at a path of " +
            std::to_string(length) + " characters in it, and paths are limited to " + std::to_string(PATH_MAX - 1) +
            " (give a shorter --out)";
    return false;
  }
  return true;
}

std::string baseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// After the switch the old files are no use: each is removed (and its lock let go), which frees files
// of gigabytes in seconds, outside the switch.
void freeOldFiles(const std::string& asideDir, const std::vector<std::string>& oldNames, CommitPlan& plan) {
  for (const std::string& name : oldNames) unlink((asideDir + "/" + name).c_str());
  releaseOldFiles(plan);
  removeRunFolder(asideDir);
}

// The last line of a failure once the commit's checks have passed: the folder was not switched. When
// the summary has gone out, the files it speaks of are not in place.
std::string previousRunKept(const std::string& outDir, bool summaryShown) {
  return "\nnothing was replaced: " + shownPath(outDir) + " still holds the previous run's files" +
         (summaryShown ? " (the summary above is of this run, whose files were not put in place)" : "");
}

}  // namespace

bool openStage(StagedFiles& staged, const std::string& outDir, std::vector<std::string> names,
               std::vector<std::string>& notes, std::string& error) {
  staged.outDir = outDir.empty() ? "." : outDir;
  if (!checkPathLengths(staged.outDir, names, error) || !checkOutputFolderPath(staged.outDir, error)) return false;
  // From the first folder made on, an interrupt removes what the run has made.
  for (const int s : kInterrupts) signal(s, onInterrupt);
  {
    const SignalsHeld held;
    activeMadeFolders = &staged.madeFolders;
  }
  std::vector<std::string> made;
  const bool madeAll = makeFolders(staged.outDir, made, error);
  {
    const SignalsHeld held;
    staged.madeFolders = std::move(made);
  }
  if (!madeAll) return false;
  {
    const SignalsHeld held;
    if (!takeOutputLock(staged.lock, staged.outDir, error)) return false;
    activeLock = staged.lock.path.c_str();
  }
  if (!recoverOutputFolder(staged.outDir, notes, error)) return false;
  std::string pattern = staged.outDir + "/" + kStagePrefix + "XXXXXX";
  if (!makeRunFolder(pattern, staged.outDir, error)) return false;
  staged.stageDir = pattern;
  staged.stageName = baseName(pattern);
  staged.names = std::move(names);
  const SignalsHeld held;
  activePaths.clear();
  for (const std::string& name : staged.names) activePaths.push_back(stagedPath(staged, name));
  activePaths.push_back(stagedPath(staged, kRunFolderMark));
  active = &staged;
  return true;
}

std::string stagedPath(const StagedFiles& staged, const std::string& name) { return staged.stageDir + "/" + name; }

void discardStage(const StagedFiles& staged) {
  for (const std::string& name : staged.names) unlink(stagedPath(staged, name).c_str());
  removeRunFolder(staged.stageDir);
  const SignalsHeld held;
  if (active == &staged) active = nullptr;
}

StagedFiles::~StagedFiles() {
  if (!committed && !stageDir.empty()) discardStage(*this);
  {
    const SignalsHeld held;
    if (activeLock == lock.path.c_str()) activeLock = nullptr;
    if (activeMadeFolders == &madeFolders) activeMadeFolders = nullptr;
  }
  releaseOutputLock(lock);
  // A run that failed leaves the folder as it was: not there, when the run made it.
  if (!committed) removeMadeFolders(madeFolders);
}

bool commitStage(StagedFiles& staged, const std::vector<std::string>& written, const std::vector<InputFile>& inputs,
                 const BeforeSwitch& beforeSwitch, std::string& error) {
  CommitPlan plan;
  if (!planCommit(staged.outDir, written, inputs, plan, error)) return false;
  if (beforeSwitch && !beforeSwitch(error)) {
    releaseOldFiles(plan);
    error += previousRunKept(staged.outDir, false);
    return false;
  }
  std::string aside = staged.outDir + "/" + kAsidePrefix + "XXXXXX";
  if (!makeRunFolder(aside, staged.outDir, error)) {
    releaseOldFiles(plan);
    error += previousRunKept(staged.outDir, true);
    return false;
  }
  const CommitJournal journal{staged.stageName, baseName(aside), plan.newNames, plan.oldNames};
  if (!writeJournal(staged.outDir, journal, error)) {
    releaseOldFiles(plan);
    removeRunFolder(aside);
    error += previousRunKept(staged.outDir, true);
    return false;
  }
  SwitchEnd end;
  {
    // An interrupt now would leave the folder half switched: it waits the few renames out.
    const SignalsHeld held;
    end = switchFiles(staged.outDir, journal, error);
    // Once switched, the stage holds nothing of the run's; stuck, it holds what the next run needs.
    if (end != SwitchEnd::PutBack) {
      staged.committed = true;
      if (active == &staged) active = nullptr;
    }
  }
  if (end != SwitchEnd::Switched) {
    // Put back, the aside folder is empty; stuck, it keeps the old files for the next run.
    releaseOldFiles(plan);
    if (end == SwitchEnd::PutBack) {
      removeRunFolder(aside);
      error += previousRunKept(staged.outDir, true);
    }
    return false;
  }
  freeOldFiles(aside, plan.oldNames, plan);
  removeRunFolder(staged.stageDir);
  return true;
}
