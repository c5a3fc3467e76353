// An output folder in any state a killed or damaged run could leave, with any journal, repaired as the
// next run repairs it. The input is the folder's entries, one a line ("a.csv", "sub/", "sub/b.csv",
// "link@" for a link to a folder outside), then a line "==" and the journal's text (no such line: no
// journal).
//
// The repair never touches anything outside the output folder, links or not; a journal it refuses
// leaves the folder exactly as it was; a file goes only from a stage or aside folder, or when the
// journal names it; a successful repair leaves no journal, and a second repair then finds nothing to do.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "commit/commit_journal.h"
#include "commit/output_folder.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

// One scratch folder for the whole fuzzing run: its output folder is made anew for every input, and
// a folder beside it holds what must never change.
struct Scratch {
  fs::path root, out, outside;
  Scratch() {
    // A folder in memory where there is one: the file system's work is most of each input's time.
    const char* tmp = std::getenv("TMPDIR");
    std::error_code ignored;
    const std::string base = tmp != nullptr && *tmp != '\0'          ? tmp
                             : fs::is_directory("/dev/shm", ignored) ? "/dev/shm"
                                                                     : "/tmp";
    std::string pattern = base + "/fuzz-commit-journal-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) fail("mkdtemp", pattern);
    root = pattern;
    out = root / "out";
    outside = root / "outside";
    fs::create_directory(outside);
    std::ofstream(outside / "results.csv") << "kept\n";
    fs::create_directory(outside / ".gridsifter-partial-1");
    std::ofstream(outside / ".gridsifter-partial-1" / "a.csv") << "kept\n";
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

// Every entry under `folder`: its path inside it, and a file's content ("/" for a folder).
using Snapshot = std::map<std::string, std::string>;

Snapshot snapshot(const fs::path& folder) {
  Snapshot entries;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    const std::string path = it->path().string().substr(folder.string().size() + 1);
    if (it->is_symlink()) {
      entries[path] = "->";
    } else if (it->is_directory()) {
      entries[path] = "/";
    } else {
      std::ifstream file(it->path(), std::ios::binary);
      entries[path] = std::string(std::istreambuf_iterator<char>(file), {});
    }
  }
  return entries;
}

bool plainName(std::string_view name) {
  return !name.empty() && name.size() <= 64 && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::string_view takeLine(std::string_view& text) {
  const size_t end = text.find('\n');
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return line;
}

bool isRunFolderName(std::string_view name) {
  return name.rfind(kStagePrefix, 0) == 0 || name.rfind(kAsidePrefix, 0) == 0;
}

// Makes the entries the input lists in the output folder; each file holds its own path, so that it
// can be found wherever it goes, and "name@" is a link to a folder outside. Lines that name nothing
// possible are passed over.
void makeEntries(const fs::path& out, const fs::path& outsideFolder, std::string_view layout) {
  for (int count = 0; !layout.empty() && count < 64; ++count) {
    const std::string_view line = takeLine(layout);
    const size_t slash = line.find('/');
    const std::string_view first = line.substr(0, slash);
    if (!plainName(first)) continue;
    std::error_code ignored;
    if (slash == std::string_view::npos && first.size() > 1 && first.back() == '@') {
      fs::create_directory_symlink(outsideFolder, out / first.substr(0, first.size() - 1), ignored);
      continue;
    }
    if (slash == std::string_view::npos) {
      if (!fs::exists(out / first, ignored)) std::ofstream(out / first) << line;
      continue;
    }
    fs::create_directory(out / first, ignored);
    const std::string_view second = line.substr(slash + 1);
    const bool folder = fs::symlink_status(out / first, ignored).type() == fs::file_type::directory;
    if (plainName(second) && folder && !fs::exists(out / first / second, ignored)) {
      // A run's mark carries its text, so that marked folders are made as runs make them.
      std::ofstream(out / first / second) << (second == kRunFolderMark ? std::string_view(kRunFolderMarkText) : line);
    }
  }
}

// The names the journal's lines move, read loosely: the repair moves no other.
std::set<std::string> journalNames(std::string_view journal) {
  std::set<std::string> names;
  while (!journal.empty()) {
    const std::string_view line = takeLine(journal);
    if (line.rfind("new ", 0) == 0 || line.rfind("old ", 0) == 0) names.emplace(line.substr(4));
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Scratch scratch;
  static const Snapshot outsideBefore = snapshot(scratch.outside);

  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string_view layout = text, journal;
  bool hasJournal = false;
  if (const size_t mark = text.rfind("==\n", 0) == 0 ? 0 : text.find("\n==\n"); mark != std::string_view::npos) {
    layout = text.substr(0, mark);
    journal = text.substr(mark == 0 ? 3 : mark + 4);
    hasJournal = true;
  }
  fs::remove_all(scratch.out);
  fs::create_directory(scratch.out);
  makeEntries(scratch.out, scratch.outside / ".gridsifter-partial-1", layout);
  const std::string journalPath = (scratch.out / kJournalName).string();
  if (hasJournal && !fs::is_directory(journalPath)) std::ofstream(journalPath, std::ios::binary) << journal;
  const Snapshot before = snapshot(scratch.out);

  std::vector<std::string> notes;
  std::string error;
  const bool ok = recoverOutputFolder(scratch.out.string(), notes, error);
  const Snapshot after = snapshot(scratch.out);

  std::set<std::string> rootEntries;
  for (const auto& entry : fs::directory_iterator(scratch.root)) rootEntries.insert(entry.path().filename());
  if (rootEntries != std::set<std::string>{"out", "outside"} || snapshot(scratch.outside) != outsideBefore) {
    fail("the repair touched something outside the output folder", error);
  }
  if (ok != error.empty()) fail("success and error disagree", error);
  if (error.find('\n') != std::string::npos) fail("an error of more than one line", error);
  for (const std::string& note : notes) {
    if (note.find('\n') != std::string::npos) fail("a note of more than one line", note);
  }
  if (error.find("remove it to go on") != std::string::npos && after != before) {
    fail("a journal refused, yet the folder changed", error);
  }

  // Every file that went was in a stage or aside folder, or named by the journal.
  std::set<std::string> contents;
  for (const auto& [path, content] : after) contents.insert(content);
  const std::set<std::string> named = journalNames(journal);
  for (const auto& [path, content] : before) {
    if (content == "/" || contents.count(content) != 0) continue;
    const fs::path p(path);
    const std::string top = p.begin()->string();
    const bool topLevel = std::next(p.begin()) == p.end();
    if (top == kJournalName || top == std::string(kJournalName) + ".new") continue;
    if (isRunFolderName(top) && !topLevel) continue;
    if (topLevel && named.count(top) != 0) continue;
    fail("a file the journal does not name has gone", path);
  }

  if (!ok) return 0;
  // Only a folder that carried a run's mark is the program's to empty; one without it stays as it was.
  std::set<std::string> marked;
  for (const auto& [path, content] : before) {
    const fs::path p(path);
    if (p.filename() == kRunFolderMark && content == kRunFolderMarkText && isRunFolderName(p.begin()->string())) {
      marked.insert(p.begin()->string());
    }
  }
  for (const auto& [path, content] : after) {
    const fs::path p(path);
    if ((path == kJournalName || path == std::string(kJournalName) + ".new") && content != "/") {
      fail("a repair that succeeded left a journal", path);
    }
    if (marked.count(p.begin()->string()) != 0 && std::next(p.begin()) != p.end() && content != "/" &&
        fs::is_directory(scratch.out / *p.begin()) && std::next(std::next(p.begin())) == p.end()) {
      fail("a repair that succeeded left a file in a stage or aside folder", path);
    }
  }
  std::vector<std::string> moreNotes;
  if (!recoverOutputFolder(scratch.out.string(), moreNotes, error) || !moreNotes.empty() ||
      snapshot(scratch.out) != after) {
    fail("a second repair found more to do", error + (moreNotes.empty() ? "" : " / " + moreNotes[0]));
  }
  return 0;
}
