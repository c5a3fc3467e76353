#include "commit/commit_checks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include <nlohmann/json.hpp>

namespace {

std::string inside(const std::string& folder, const std::string& name) { return folder + "/" + name; }

// A name a manifest may give for a file of its run: one entry of the output folder, and none of this
// program's own working files.
bool runFileName(std::string_view name) {
  return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos &&
         name.find('\n') == std::string_view::npos && name.substr(0, 11) != ".gridsifter";
}

void addFileNames(const nlohmann::json& files, std::vector<std::string>& names) {
  if (!files.is_array()) return;
  for (const nlohmann::json& file : files) {
    if (!file.is_object() || !file.contains("name") || !file["name"].is_string()) continue;
    const std::string& name = file["name"].get_ref<const std::string&>();
    if (runFileName(name)) names.push_back(name);
  }
}

// Which input `status` is, if any.
const InputFile* inputAt(const struct stat& status, const std::vector<InputFile>& inputs) {
  for (const InputFile& input : inputs) {
    if (input.device == status.st_dev && input.inode == status.st_ino) return &input;
  }
  return nullptr;
}

// The input the entry at `path` is, itself (a hard link) or where a symbolic link leads.
const InputFile* inputThere(const std::string& path, const struct stat& entry, const std::vector<InputFile>& inputs) {
  if (const InputFile* input = inputAt(entry, inputs)) return input;
  struct stat target;
  return S_ISLNK(entry.st_mode) && stat(path.c_str(), &target) == 0 ? inputAt(target, inputs) : nullptr;
}

// How many old files may stay open and locked: the files of a run are many thousands at most, and the
// limit of open files is raised as far as it goes; beyond what is left of it, an old file is only
// checked for a lock, not held.
size_t openFileBudget() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  if (limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    getrlimit(RLIMIT_NOFILE, &limit);
  }
  constexpr rlim_t kKeptFree = 64;  // for the files the run has open and still opens
  if (limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  return limit.rlim_cur > kKeptFree ? static_cast<size_t>(limit.rlim_cur - kKeptFree) : 0;
}

enum class LockCheck { Free, Locked };

// Tries an exclusive lock on the file without waiting: another program's lock (the interactive program
// holds one on each file it writes) means the file is in use. A file that cannot be opened or locked
// at all has no lock to respect.
LockCheck checkLock(const std::string& path, CommitPlan& plan, size_t budget) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return LockCheck::Free;
  int locked;
  while ((locked = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (locked != 0 && errno == EWOULDBLOCK) {
    close(fd);
    return LockCheck::Locked;
  }
  if (locked == 0 && plan.lockedOld.size() < budget) {
    plan.lockedOld.push_back(fd);
  } else {
    close(fd);
  }
  return LockCheck::Free;
}

// A new file's name in the output folder: what is there now must be a file or a link that is none of
// the inputs and that no other program has locked; it then goes aside.
bool checkReplaced(const std::string& outDir, const std::string& name, const std::vector<InputFile>& inputs,
                   CommitPlan& plan, size_t budget, std::string& error) {
  const std::string path = inside(outDir, name);
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return true;  // nothing there to replace
  if (S_ISDIR(status.st_mode)) {
    error = path + " is a folder: the run's file " + name + " cannot take its place";
    return false;
  }
  if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) {
    error = path + " is not a regular file: the run's file " + name + " does not replace it";
    return false;
  }
  if (const InputFile* input = inputThere(path, status, inputs)) {
    error = "the run's file " + path + " would replace " + input->path +
            ", which the run reads; choose another --out or another region name";
    return false;
  }
  if (S_ISREG(status.st_mode) && checkLock(path, plan, budget) == LockCheck::Locked) {
    error = path + " is in use: another program holds a lock on it; it was not replaced";
    return false;
  }
  plan.oldNames.push_back(name);
  return true;
}

// A previous run's file this run does not write again goes too, unless it has become something else
// meanwhile: a folder, an input of this run, or a file another program holds.
void checkDropped(const std::string& outDir, const std::string& name, const std::vector<InputFile>& inputs,
                  CommitPlan& plan, size_t budget) {
  const std::string path = inside(outDir, name);
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return;
  if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) return;
  if (inputThere(path, status, inputs) != nullptr) return;
  if (S_ISREG(status.st_mode) && checkLock(path, plan, budget) == LockCheck::Locked) return;
  plan.oldNames.push_back(name);
}

}  // namespace

std::vector<std::string> previousRunFiles(const std::string& outDir) {
  std::vector<std::string> names;
  const std::string path = inside(outDir, "manifest.json");
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return names;
  struct stat status;
  std::string text;
  // A manifest is a few hundred bytes a region; anything far larger is not one of this program's.
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size < (int64_t{1} << 30)) {
    text.resize(static_cast<size_t>(status.st_size));
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = read(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    text.resize(done);
  }
  close(fd);
  const nlohmann::json manifest = nlohmann::json::parse(text, nullptr, false);
  if (!manifest.is_object()) return names;
  if (manifest.contains("files")) addFileNames(manifest["files"], names);
  if (manifest.contains("regions") && manifest["regions"].is_array()) {
    for (const nlohmann::json& region : manifest["regions"]) {
      if (region.is_object() && region.contains("files")) addFileNames(region["files"], names);
    }
  }
  return names;
}

bool planCommit(const std::string& outDir, const std::vector<std::string>& written,
                const std::vector<InputFile>& inputs, CommitPlan& plan, std::string& error) {
  plan = CommitPlan{};
  plan.newNames = written;
  const size_t budget = openFileBudget();
  for (const std::string& name : written) {
    if (!checkReplaced(outDir, name, inputs, plan, budget, error)) {
      releaseOldFiles(plan);
      plan = CommitPlan{};
      return false;
    }
  }
  const std::unordered_set<std::string> kept(written.begin(), written.end());
  std::unordered_set<std::string> dropped;
  for (const std::string& name : previousRunFiles(outDir)) {
    if (kept.count(name) == 0 && dropped.insert(name).second) checkDropped(outDir, name, inputs, plan, budget);
  }
  return true;
}

void releaseOldFiles(CommitPlan& plan) {
  for (const int fd : plan.lockedOld) close(fd);
  plan.lockedOld.clear();
}
