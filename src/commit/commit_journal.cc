#include "commit/commit_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "commit/output_folder.h"
#include "text/buffered_writer.h"

namespace {

constexpr std::string_view kJournalHead = "gridsifter commit journal 1";

std::string inside(const std::string& folder, const std::string& name) { return folder + "/" + name; }

bool exists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

// A link where the journal's stage or aside folder should be: moves through it would leave the output
// folder. The program makes these folders itself, never as links.
bool isLink(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

bool startsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// A name the journal may move: one entry of the output folder, nothing above or below it.
bool plainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::string journalText(const CommitJournal& journal) {
  std::string text(kJournalHead);
  text += "\nstage " + journal.stageName + "\naside " + journal.asideName + "\n";
  for (const std::string& name : journal.newNames) text += "new " + name + "\n";
  for (const std::string& name : journal.oldNames) text += "old " + name + "\n";
  return text + "end\n";
}

// The journal's text back as its lists; false when it is not a whole journal of this program.
bool parseJournal(std::string_view text, CommitJournal& journal) {
  bool head = false, end = false;
  while (!text.empty() && !end) {
    const size_t lineEnd = text.find('\n');
    if (lineEnd == std::string_view::npos) return false;  // cut short
    const std::string_view line = text.substr(0, lineEnd);
    text.remove_prefix(lineEnd + 1);
    if (!head) {
      if (line != kJournalHead) return false;
      head = true;
      continue;
    }
    if (line == "end") {
      end = true;
      continue;
    }
    const size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return false;
    const std::string_view key = line.substr(0, blank);
    const std::string name(line.substr(blank + 1));
    if (!plainName(name)) return false;
    if (key == "stage" && startsWith(name, kStagePrefix)) {
      journal.stageName = name;
    } else if (key == "aside" && startsWith(name, kAsidePrefix)) {
      journal.asideName = name;
    } else if (key == "new") {
      journal.newNames.push_back(name);
    } else if (key == "old") {
      journal.oldNames.push_back(name);
    } else {
      return false;
    }
  }
  return end && !journal.stageName.empty() && !journal.asideName.empty();
}

// 0, or the system's reason why the file could not be read.
int readWhole(const std::string& path, std::string& text) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno;
  char block[65536];
  ssize_t n;
  while ((n = read(fd, block, sizeof block)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) text.append(block, static_cast<size_t>(n));
  }
  const int failure = n < 0 ? errno : 0;
  close(fd);
  return failure;
}

// Moves a new file into the output folder. Every old file of its name has gone aside, so anything
// found there now came meanwhile from elsewhere: it is not replaced where the file system can tell
// (file systems that cannot say EINVAL, and the move is an ordinary rename there).
int moveIn(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  return rename(from.c_str(), to.c_str());
}

// Puts the folder back as it was before the switch: the new files that left the stage go back to
// it, then the old files come back from aside. Which files moved is told by where they are, so this
// undoes a failed switch of this run and a killed switch of an earlier one alike. False with `error`
// naming the first move that failed; the others are still tried.
bool undoSwitch(const std::string& outDir, const CommitJournal& journal, std::string& error) {
  const std::string stage = inside(outDir, journal.stageName);
  const std::string aside = inside(outDir, journal.asideName);
  bool undone = true;
  const auto move = [&](const std::string& from, const std::string& to) {
    if (rename(from.c_str(), to.c_str()) == 0) return;
    if (undone) error = "cannot move " + from + " back to " + to + ": " + std::strerror(errno);
    undone = false;
  };
  for (const std::string& name : journal.newNames) {
    if (!exists(inside(stage, name)) && exists(inside(outDir, name))) move(inside(outDir, name), inside(stage, name));
  }
  for (const std::string& name : journal.oldNames) {
    if (exists(inside(aside, name))) move(inside(aside, name), inside(outDir, name));
  }
  return undone;
}

// Whether every new file has left the stage: the switch was over when its run was stopped.
bool switchDone(const std::string& outDir, const CommitJournal& journal) {
  const std::string stage = inside(outDir, journal.stageName);
  for (const std::string& name : journal.newNames) {
    if (exists(inside(stage, name))) return false;
  }
  return true;
}

void removeJournal(const std::string& outDir) { unlink(inside(outDir, kJournalName).c_str()); }

struct Removed {
  int64_t folders = 0;
  int64_t files = 0;
  int64_t bytes = 0;
};

// Whether the folder at `path` carries the mark of a run's folder: a plain file of the mark's name and
// text, which only this program's runs make.
bool carriesMark(const std::string& path) {
  const std::string mark = inside(path, kRunFolderMark);
  struct stat status;
  if (lstat(mark.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  const std::string_view expected = kRunFolderMarkText;
  if (status.st_size != static_cast<off_t>(expected.size())) return false;
  std::string text;
  return readWhole(mark, text) == 0 && text == expected;
}

// Removes a folder of this program's (a stage or an aside folder) with the files in it, its mark last.
// Anything else found in it (a folder) stays, and so does the folder then.
void removeRunFolder(const std::string& path, Removed& removed) {
  if (DIR* const folder = opendir(path.c_str())) {
    while (const dirent* entry = readdir(folder)) {
      const std::string name = entry->d_name;
      if (name == "." || name == ".." || name == kRunFolderMark) continue;
      struct stat status;
      const std::string file = inside(path, name);
      if (lstat(file.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) continue;
      if (unlink(file.c_str()) == 0) {
        ++removed.files;
        removed.bytes += status.st_size;
      }
    }
    closedir(folder);
  }
  unlink(inside(path, kRunFolderMark).c_str());
  if (rmdir(path.c_str()) == 0) ++removed.folders;
}

// The stage and aside folders runs that ended without finishing left behind, and a journal that
// never got its name. Only a run that holds the lock calls this, so none of them is in use.
void removeLeftovers(const std::string& outDir, std::vector<std::string>& notes) {
  std::vector<std::string> folders;
  if (DIR* const folder = opendir(outDir.c_str())) {
    while (const dirent* entry = readdir(folder)) {
      const std::string name = entry->d_name;
      if (startsWith(name, kStagePrefix) || startsWith(name, kAsidePrefix)) folders.push_back(name);
    }
    closedir(folder);
  }
  unlink(inside(outDir, std::string(kJournalName) + ".new").c_str());
  Removed removed;
  for (const std::string& name : folders) {
    struct stat status;
    const std::string path = inside(outDir, name);
    if (lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) continue;
    // A folder of that name without the mark is not this program's to empty; a run stopped right after
    // making its folder may have left it empty, and only then does it go.
    if (carriesMark(path)) {
      removeRunFolder(path, removed);
    } else if (rmdir(path.c_str()) == 0) {
      ++removed.folders;
    }
  }
  if (removed.folders == 0) return;
  char size[32];
  std::snprintf(size, sizeof size, "%.1f MB", static_cast<double>(removed.bytes) / 1e6);
  notes.push_back("removed " + std::to_string(removed.folders) +
                  " folder(s) of unfinished files that runs stopped before their end left in " + outDir + " (" +
                  std::to_string(removed.files) + " files, " + size + ")");
}

}  // namespace

bool writeJournal(const std::string& outDir, const CommitJournal& journal, std::string& error) {
  const std::string path = inside(outDir, kJournalName);
  const std::string fresh = path + ".new";
  unlink(fresh.c_str());
  if (!writeNewFile(fresh, journalText(journal), error)) {
    // A journal cut short by a full disk is of no use to anyone: it goes with the failed commit.
    unlink(fresh.c_str());
    return false;
  }
  // The journal guards against the run being stopped, not against the machine losing power: neither
  // it nor the moves are synced to the disk, which would cost more than the whole switch.
  if (rename(fresh.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    unlink(fresh.c_str());
    return false;
  }
  return true;
}

SwitchEnd switchFiles(const std::string& outDir, const CommitJournal& journal, std::string& error) {
  const std::string stage = inside(outDir, journal.stageName);
  const std::string aside = inside(outDir, journal.asideName);
  bool moved = true;
  for (const std::string& name : journal.oldNames) {
    if (rename(inside(outDir, name).c_str(), inside(aside, name).c_str()) != 0) {
      error = "cannot move the earlier " + inside(outDir, name) + " aside: " + std::strerror(errno);
      moved = false;
      break;
    }
  }
  for (size_t i = 0; moved && i < journal.newNames.size(); ++i) {
    const std::string& name = journal.newNames[i];
    if (moveIn(inside(stage, name), inside(outDir, name)) != 0) {
      error = errno == ENOENT
                  ? "the new " + inside(stage, name) + " has disappeared before it could be moved into place"
                  : "cannot move " + inside(stage, name) + " to " + inside(outDir, name) + ": " + std::strerror(errno);
      moved = false;
    }
  }
  if (moved) {
    removeJournal(outDir);
    return SwitchEnd::Switched;
  }
  std::string undoError;
  if (undoSwitch(outDir, journal, undoError)) {
    removeJournal(outDir);
    error += "; the earlier files are back in place";
    return SwitchEnd::PutBack;
  }
  error +=
      "; putting the earlier files back failed too (" + undoError + "): the next run into " + outDir + " tries again";
  return SwitchEnd::Stuck;
}

bool recoverOutputFolder(const std::string& outDir, std::vector<std::string>& notes, std::string& error) {
  const std::string path = inside(outDir, kJournalName);
  std::string text;
  const int failure = readWhole(path, text);
  if (failure == 0) {
    CommitJournal journal;
    if (!parseJournal(text, journal)) {
      error = path + " does not read as the journal of an earlier run's move; look through " + outDir +
              " and remove it to go on";
      return false;
    }
    if (isLink(inside(outDir, journal.stageName)) || isLink(inside(outDir, journal.asideName))) {
      error = path + " names a stage or aside folder that is a link, through which its moves would leave " + outDir +
              "; look through " + outDir + " and remove it to go on";
      return false;
    }
    if (switchDone(outDir, journal)) {
      notes.push_back("an earlier run was stopped while moving its files into " + outDir +
                      "; its move has been completed, the folder holds that run's files");
    } else if (undoSwitch(outDir, journal, error)) {
      notes.push_back("an earlier run was stopped while moving its files into " + outDir +
                      "; its move has been undone, the folder holds the files of the run before it");
    } else {
      error = "an earlier run was stopped while moving its files into " + outDir +
              ", and undoing its move failed: " + error;
      return false;
    }
    removeJournal(outDir);
  } else if (failure != ENOENT) {
    error = "cannot read " + path + ", the journal of an earlier run's move: " + std::strerror(failure);
    return false;
  }
  removeLeftovers(outDir, notes);
  return true;
}
