// `gridsifter extract` under faults, through the real program: the output folder holds the previous
// run's files or the new run's, whatever fails or is stopped on the way (a move that fails, a kill in
// the middle of the moves, a second run at the same time, a summary that cannot be written, a staged
// file that goes); the files a run reads and the files another program holds are never replaced.
//
// The tests that depend on timing run GRIDSIFTER_FAULT_ROUNDS rounds (3 unless set);
// tools/fault_loop.sh runs them for many rounds and reports what the rounds met.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/command_run.h"
#include "support/extract_files.h"
#include "support/file_contents.h"
#include "support/program_run.h"

namespace fs = std::filesystem;

namespace {

const std::string kJournal = ".gridsifter-journal";

std::string sampleFile() { return sharedSampleFile(2); }

// The sample cut after its 100th record: a run on it ends early, after it has opened its stage.
const std::string& shortFile() {
  static const std::string path = [] {
    const std::string file = makeProgramFolder() + "/short.dat";
    writeFile(file, readFile(sampleFile()).substr(0, 100 * 4321));
    return file;
  }();
  return path;
}

// A regions file of `count` points over land and sea: three files each, enough for a commit that
// takes a while.
std::string pointsFile(int count) {
  const std::string path = makeProgramFolder() + "/points.csv";
  std::string text = "name,lat,lon\n";
  for (int i = 0; i < count; ++i) {
    const int lat = (i * 37) % 120 - 55;
    const int lon = (i * 71) % 350 - 175;
    text += "p" + std::to_string(i) + "," + std::to_string(lat) + ".3," + std::to_string(lon) + ".7\n";
  }
  writeFile(path, text);
  return path;
}

int rounds() {
  const char* const set = std::getenv("GRIDSIFTER_FAULT_ROUNDS");
  return set != nullptr && std::atoi(set) > 0 ? std::atoi(set) : 3;
}

CommandRun extract(const std::vector<std::string>& arguments, const std::string& folder) {
  std::vector<std::string> all{"extract"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return runCommand(GRIDSIFTER_PROGRAM, all, folder);
}

StartedCommand startExtract(const std::vector<std::string>& arguments, const std::string& folder,
                            const CommandStreams& streams = {}) {
  std::vector<std::string> all{"extract"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return startCommandOnStreams(GRIDSIFTER_PROGRAM, all, folder, streams);
}

// Every entry of a folder with its content, hidden ones too; a folder shows as "<folder>". A netCDF
// file records when it was made, so no two runs give the same bytes: its size stands for it.
using Contents = std::map<std::string, std::string>;
Contents contents(const std::string& folder) {
  Contents all;
  for (const std::string& name : folderEntries(folder)) {
    const std::string path = folder + "/" + name;
    if (fs::is_directory(fs::symlink_status(path))) {
      all[name] = "<folder>";
    } else if (name.size() > 3 && name.substr(name.size() - 3) == ".nc") {
      all[name] = "<netCDF of " + std::to_string(fs::file_size(path)) + " bytes>";
    } else {
      all[name] = readFile(path);
    }
  }
  return all;
}

// A folder as it is: its entries' contents, and which file each is (a file that was replaced by one
// of the same content still shows).
struct Snapshot {
  Contents contents;
  std::map<std::string, ino_t> inodes;
  bool operator==(const Snapshot&) const = default;
};
Snapshot snapshot(const std::string& folder) {
  Snapshot s{contents(folder), {}};
  for (const auto& [name, content] : s.contents) {
    struct stat status;
    if (lstat((folder + "/" + name).c_str(), &status) == 0) s.inodes[name] = status.st_ino;
  }
  return s;
}

std::string names(const Contents& c) {
  std::string list;
  for (const auto& [name, content] : c) list += name + " ";
  return list;
}

// A run's files as a run into an empty folder leaves them. The command lines are the same wherever
// they run (the output folder is "out" in the run's own folder), so the manifests are too.
struct Reference {
  std::string folder;  // the run's folder, holding out/
  Contents files;
};
Reference referenceRun(const std::vector<std::string>& arguments) {
  Reference reference{makeProgramFolder(), {}};
  const CommandRun run = extract(arguments, reference.folder);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  reference.files = contents(reference.folder + "/out");
  return reference;
}

// The commit of many files: 1500 points, one span or the other.
std::vector<std::string> manyFiles(const std::string& years) {
  static const std::string points = pointsFile(1500);
  return {"--data", sampleFile(), "--regions", points, "--years", years, "--out", "out", "--quiet"};
}
const Reference& many1901() {
  static const Reference r = referenceRun(manyFiles("1901"));
  return r;
}
const Reference& many1902() {
  static const Reference r = referenceRun(manyFiles("1902"));
  return r;
}

// A few regions in every format.
std::vector<std::string> fewFiles(const std::string& years) {
  return {"--data",  sampleFile(), "--box", "a=50,40,10,0", "--box",    "b=45,44,21,20",     "--point", "c=47.4,8.5",
          "--years", years,        "--out", "out",          "--format", "tsf,xy,csv,nc,svg", "--quiet"};
}
const Reference& few1901() {
  static const Reference r = referenceRun(fewFiles("1901"));
  return r;
}

// A folder holding out/ with the files of the run `reference` stands for, made by that run.
std::string folderWith(const Reference& reference, const std::vector<std::string>& arguments) {
  const std::string folder = makeProgramFolder();
  const CommandRun run = extract(arguments, folder);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_TRUE(contents(folder + "/out") == reference.files);
  return folder;
}

TEST(ExtractCommit, AFailedMoveLeavesThePreviousRunWhole) {
  struct Case {
    std::string what;
    // Puts something in the way of the second run's files; false when this system does not allow it.
    bool (*obstruct)(const std::string& out);
    void (*clear)(const std::string& out);
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a folder where a file goes",
       [](const std::string& out) {
         fs::remove(out + "/b.TSF");
         fs::create_directory(out + "/b.TSF");
         return true;
       },
       [](const std::string&) {}, "is a folder"},
      {"a file that cannot be moved (immutable)",
       [](const std::string& out) { return std::system(("chattr +i '" + out + "/b.csv' 2>/dev/null").c_str()) == 0; },
       [](const std::string& out) { (void)std::system(("chattr -i '" + out + "/b.csv'").c_str()); }, "cannot move"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = folderWith(few1901(), fewFiles("1901"));
    const std::string out = folder + "/out";
    if (!c.obstruct(out)) {
      std::cout << "skipped: " << c.what << " is not possible here (chattr needs root and ext2/3/4)\n";
      continue;
    }
    const Snapshot before = snapshot(out);
    const CommandRun run = extract(fewFiles("1902"), folder);
    c.clear(out);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_TRUE(snapshot(out) == before) << names(contents(out));
  }
}

// Watches a folder for a name: the journal is renamed into place when a run's moves begin and removed
// when they are over; manifest.json is the last of the new files to move in.
struct FolderWatch {
  int fd;
  explicit FolderWatch(const std::string& folder) : fd(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    inotify_add_watch(fd, folder.c_str(), IN_MOVED_TO | IN_DELETE);
  }
  ~FolderWatch() { close(fd); }

  // Waits for `name` to come (IN_MOVED_TO) or go (IN_DELETE), or for the run to end; true when it
  // came or went.
  bool waitFor(const std::string& name, uint32_t change, pid_t pid) {
    for (;;) {
      struct pollfd ready = {fd, POLLIN, 0};
      poll(&ready, 1, 5);
      alignas(inotify_event) char events[16384];
      for (ssize_t n; (n = read(fd, events, sizeof events)) > 0;) {
        for (char* at = events; at < events + n;) {
          const auto* event = reinterpret_cast<const inotify_event*>(at);
          if ((event->mask & change) != 0 && event->len > 0 && name == event->name) return true;
          at += sizeof(inotify_event) + event->len;
        }
      }
      siginfo_t info{};
      if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
        return false;
    }
  }
};

TEST(ExtractCommit, AKillInTheMiddleOfTheMovesIsFinishedOrUndoneByTheNextRun) {
  const Reference& before = many1901();
  const Reference& after = many1902();
  ASSERT_NE(before.files.size(), 0u);
  // How long the moves take (from the journal's coming to its going): most kills land anywhere in
  // twice that time, half of them in the moves, half in the freeing of the old files after them.
  int64_t moves;
  {
    const std::string folder = folderWith(before, manyFiles("1901"));
    FolderWatch watch(folder + "/out");
    const StartedCommand run = startExtract(manyFiles("1902"), folder);
    ASSERT_TRUE(watch.waitFor(kJournal, IN_MOVED_TO, run.pid));
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_TRUE(watch.waitFor(kJournal, IN_DELETE, run.pid));
    moves = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin).count();
    ASSERT_EQ(finishCommand(run).exitStatus, 0);
  }
  std::mt19937 random(std::random_device{}());
  int undone = 0, completed = 0, outside = 0, freeing = 0;
  for (int round = 0; round < rounds(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string folder = folderWith(before, manyFiles("1901"));
    const std::string out = folder + "/out";
    FolderWatch watch(out);
    const StartedCommand run = startExtract(manyFiles("1902"), folder);
    const bool journal = watch.waitFor(kJournal, IN_MOVED_TO, run.pid);
    if (round % 4 == 3) {
      // The moment the last new file is in and the journal not yet gone is a short one: the kill
      // follows the manifest's arrival there.
      watch.waitFor("manifest.json", IN_MOVED_TO, run.pid);
    } else {
      std::this_thread::sleep_for(
          std::chrono::microseconds(std::uniform_int_distribution<int64_t>(0, 2 * moves)(random)));
    }
    kill(run.pid, SIGKILL);
    finishCommand(run);
    // The next run into the folder sets it right before it does anything else; this one then fails
    // on its short data file, so the folder shows what the setting right left.
    const CommandRun next = extract({"--data", shortFile(), "--box", "x=10,0,10,0", "--out", "out", "--quiet"}, folder);
    EXPECT_EQ(next.exitStatus, 2) << next.err;
    EXPECT_NE(next.err.find("ends at record 101"), std::string::npos) << next.err;
    const Contents left = contents(out);
    if (next.err.find("has been undone") != std::string::npos) {
      ++undone;
      EXPECT_TRUE(left == before.files) << "undone: " << names(left).substr(0, 300);
    } else if (next.err.find("has been completed") != std::string::npos) {
      ++completed;
      EXPECT_TRUE(left == after.files) << "completed: " << names(left).substr(0, 300);
    } else {
      // Killed after the moves: the old files were being freed, or the run was at its end.
      ++outside;
      freeing += next.err.find("folder(s) of unfinished files") != std::string::npos &&
                 next.err.find("(0 files") == std::string::npos;
      EXPECT_TRUE(journal);
      EXPECT_TRUE(left == after.files) << "killed after the moves: " << names(left).substr(0, 300);
    }
    fs::remove_all(folder);
  }
  std::cout << "[ kills ] " << rounds() << " rounds, moves of " << moves / 1000 << " ms: " << undone << " undone, "
            << completed << " completed, " << outside << " after the moves (" << freeing
            << " while the old files were freed)\n";
}

TEST(ExtractCommit, TwoRunsIntoOneFolderAtOnceLeaveTheFilesOfOne) {
  const Reference& first = many1901();
  const Reference& second = many1902();
  int refused = 0, oneAfterTheOther = 0;
  for (int round = 0; round < rounds(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string folder = makeProgramFolder();
    const StartedCommand a = startExtract(manyFiles("1901"), folder);
    const StartedCommand b = startExtract(manyFiles("1902"), folder);
    const CommandRun runA = finishCommand(a);
    const CommandRun runB = finishCommand(b);
    const Contents left = contents(folder + "/out");
    if (runA.exitStatus == 0 && runB.exitStatus == 0) {
      ++oneAfterTheOther;
      EXPECT_TRUE(left == first.files || left == second.files) << names(left).substr(0, 300);
      continue;
    }
    ++refused;
    const bool aWon = runA.exitStatus == 0;
    const CommandRun& loser = aWon ? runB : runA;
    EXPECT_EQ(loser.exitStatus, 2) << loser.err;
    EXPECT_NE(loser.err.find("another run of gridsifter extract is writing into out"), std::string::npos) << loser.err;
    EXPECT_EQ(loser.out, "");
    EXPECT_EQ((aWon ? runA : runB).exitStatus, 0);
    EXPECT_TRUE(left == (aWon ? first.files : second.files)) << names(left).substr(0, 300);
    fs::remove_all(folder);
  }
  std::cout << "[ two runs ] " << rounds() << " rounds: " << refused << " with the second refused, " << oneAfterTheOther
            << " one after the other\n";
}

TEST(ExtractCommit, AFileTheDialogIsWritingIsNotReplaced) {
  // The dialog opens and locks its two files at its start, then waits for its answers.
  const std::string folder = makeProgramFolder();
  fs::create_symlink(sampleFile(), folder + "/" + std::string(kDataFileName));
  int input[2];
  ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
  const StartedCommand dialog =
      startCommandOnStreams(folder + "/gridsifter", {}, folder, {input[0], kStreamFile, kStreamFile});
  close(input[0]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (readFile(dialog.outPath).find("HIT RETURN") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const std::string tsf = folder + "/" + std::string(kTimeSeriesFileName);
  struct stat held;
  ASSERT_EQ(stat(tsf.c_str(), &held), 0);

  // A region named as the dialog's data file writes files of the dialog's names.
  const CommandRun run = extract({"--data", sampleFile(), "--out", folder, "--years", "1901-1902", "--format", "tsf,xy",
                                  "--box", std::string(kDataFileName) + "=45,30,20,-10"},
                                 folder);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_NE(run.err.find(tsf + " is in use"), std::string::npos) << run.err;
  struct stat now;
  ASSERT_EQ(stat(tsf.c_str(), &now), 0);
  EXPECT_EQ(now.st_ino, held.st_ino) << "the dialog's file was replaced";

  // The dialog then writes its files as it would have anyway.
  const std::string answers = "\n45.0\n30.0\n20.0\n-10.0\nT\n1901\n1902\nT\n";
  ASSERT_EQ(write(input[1], answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
  close(input[1]);
  const CommandRun ended = finishCommand(dialog);
  EXPECT_EQ(ended.exitStatus, 0) << ended.err;
  const std::string alone = makeProgramFolder();
  fs::create_symlink(sampleFile(), alone + "/" + std::string(kDataFileName));
  ASSERT_EQ(runProgram(alone, answers).exitStatus, 0);
  EXPECT_EQ(readFile(tsf), readFile(alone + "/" + std::string(kTimeSeriesFileName)));
  EXPECT_EQ(folderEntries(folder),
            (std::vector<std::string>{"gridsifter", std::string(kDataFileName), std::string(kTimeSeriesFileName),
                                      std::string(kCellListFileName)}));
}

TEST(ExtractCommit, NoOutputReplacesAFileTheRunReads) {
  struct Case {
    std::string what;
    std::vector<std::string> arguments;  // run in the case's folder, which holds out/ and data.dat
    void (*prepare)(const std::string& folder);
    std::string victim;  // the file the run reads, in the case's folder
  };
  const std::vector<Case> cases = {
      {"the data file under a CSV's name",
       {"--data", "out/s3.csv", "--box", "s3=48,43.5,16,5", "--years", "1901", "--out", "out", "--format", "csv"},
       [](const std::string& folder) { fs::copy_file(folder + "/data.dat", folder + "/out/s3.csv"); },
       "out/s3.csv"},
      {"the regions file under a CSV's name",
       {"--data", "data.dat", "--regions", "out/sites.csv", "--years", "1901", "--out", "out"},
       [](const std::string& folder) { writeFile(folder + "/out/sites.csv", "name,lat,lon\nsites,47.4,8.5\n"); },
       "out/sites.csv"},
      {"a link to the data file under a time series' name",
       {"--data", "data.dat", "--box", "d=48,43.5,16,5", "--years", "1901", "--out", "out"},
       [](const std::string& folder) { fs::create_symlink(folder + "/data.dat", folder + "/out/d.TSF"); },
       "data.dat"},
      {"a second name of the data file",
       {"--data", "data.dat", "--box", "h=48,43.5,16,5", "--years", "1901", "--out", "out", "--format", "xy"},
       [](const std::string& folder) { fs::create_hard_link(folder + "/data.dat", folder + "/out/h.XY"); },
       "data.dat"},
  };
  const std::string data = readFile(sampleFile()).substr(0, 4320 * 4321);  // 1901
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = makeProgramFolder();
    writeFile(folder + "/data.dat", data);
    fs::create_directory(folder + "/out");
    c.prepare(folder);
    const std::string victim = readFile(folder + "/" + c.victim);
    const Contents before = contents(folder + "/out");
    const CommandRun run = extract(c.arguments, folder);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.err.find("which the run reads"), std::string::npos) << run.err;
    EXPECT_EQ(readFile(folder + "/" + c.victim), victim);
    EXPECT_TRUE(contents(folder + "/out") == before) << names(contents(folder + "/out"));
  }
}

TEST(ExtractCommit, ThePreviousRunsFilesThatThisRunDoesNotWriteGo) {
  // The first run: two boxes and a point on land, in every format; the second: the point alone, at
  // sea now (its netCDF file all fill values), in fewer formats. A file of the user's stays.
  const std::string folder = folderWith(few1901(), fewFiles("1901"));
  const std::string out = folder + "/out";
  writeFile(out + "/notes.txt", "mine\n");
  ASSERT_TRUE(fileExists(out + "/c.nc"));
  const CommandRun run = extract({"--data", sampleFile(), "--point", "c=0,-140", "--years", "1902", "--out", "out",
                                  "--format", "tsf,csv,nc", "--quiet"},
                                 folder);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(folderEntries(out), (std::vector<std::string>{"c.TSF", "c.csv", "c.nc", "manifest.json", "notes.txt"}));
  EXPECT_EQ(readFile(out + "/notes.txt"), "mine\n");
}

TEST(ExtractCommit, AStagedFileThatGoesBeforeTheMovesFailsTheRun) {
  // Standard output is a pipe of one page that the test does not read yet: the run stops in its
  // summary, after its files are written and checked, before they move.
  const std::string points = pointsFile(300);
  const std::vector<std::string> first = {"--data",  sampleFile(), "--regions", points,
                                          "--years", "1901",       "--out",     "out"};
  const std::string folder = makeProgramFolder();
  ASSERT_EQ(extract(first, folder).exitStatus, 0);
  const Contents before = contents(folder + "/out");
  int output[2];
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  fcntl(output[1], F_SETPIPE_SZ, 4096);
  std::vector<std::string> second = first;
  second[5] = "1902";
  const StartedCommand run = startExtract(second, folder, {kStreamFile, output[1], kStreamFile});
  close(output[1]);
  struct pollfd full = {output[0], POLLIN, 0};
  ASSERT_EQ(poll(&full, 1, 30000), 1);
  std::string stage;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (stage.empty() && std::chrono::steady_clock::now() < deadline) {
    for (const std::string& name : folderEntries(folder + "/out")) {
      if (name.rfind(".gridsifter-partial-", 0) == 0 && fileExists(folder + "/out/" + name + "/manifest.json"))
        stage = name;
    }
  }
  ASSERT_FALSE(stage.empty());
  ASSERT_EQ(unlink((folder + "/out/" + stage + "/p7.csv").c_str()), 0);
  std::string summary;
  char block[4096];
  for (ssize_t n; (n = read(output[0], block, sizeof block)) > 0;) summary.append(block, static_cast<size_t>(n));
  close(output[0]);
  const CommandRun ended = finishCommand(run);
  EXPECT_EQ(ended.exitStatus, 2);
  EXPECT_NE(ended.err.find("p7.csv has disappeared before it could be moved into place"), std::string::npos)
      << ended.err;
  EXPECT_NE(ended.err.find("the earlier files are back in place"), std::string::npos) << ended.err;
  EXPECT_TRUE(contents(folder + "/out") == before) << names(contents(folder + "/out")).substr(0, 300);
}

TEST(ExtractCommit, ASummaryThatCannotBeWrittenLeavesThePreviousRun) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  int broken[2];
  ASSERT_EQ(pipe2(broken, O_CLOEXEC), 0);
  close(broken[0]);
  struct Case {
    std::string what;
    int out;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"a pipe without a reader", broken[1], "Broken pipe"},
      {"a full device", full, "No space left on device"},
      {"no standard output at all", kStreamClosed, "Bad file descriptor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = folderWith(few1901(), fewFiles("1901"));
    const Snapshot before = snapshot(folder + "/out");
    const CommandRun run = finishCommand(startExtract(fewFiles("1902"), folder, {kStreamFile, c.out, kStreamFile}));
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.err.find("writing standard output: " + c.reason), std::string::npos) << run.err;
    EXPECT_TRUE(snapshot(folder + "/out") == before) << names(contents(folder + "/out"));
  }
  close(full);
  close(broken[1]);
}

TEST(ExtractCommit, NonBlockingStreamsGetTheirWholeText) {
  // 300 points: a summary of some 10 KB and a warning for every point at sea, through pipes of one
  // page that a parent left non-blocking and reads slowly.
  const std::string points = pointsFile(300);
  const std::string folder = makeProgramFolder();
  int output[2], errors[2];
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(errors, O_CLOEXEC), 0);
  for (const int fd : {output[1], errors[1]}) {
    fcntl(fd, F_SETPIPE_SZ, 4096);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  const StartedCommand run =
      startExtract({"--data", sampleFile(), "--regions", points, "--years", "1901", "--out", "out"}, folder,
                   {kStreamFile, output[1], errors[1]});
  close(output[1]);
  close(errors[1]);
  std::string texts[2];
  const int ends[2] = {output[0], errors[0]};
  for (bool open[2] = {true, true}; open[0] || open[1];) {
    struct pollfd ready[2] = {{open[0] ? ends[0] : -1, POLLIN, 0}, {open[1] ? ends[1] : -1, POLLIN, 0}};
    poll(ready, 2, -1);
    for (int k = 0; k < 2; ++k) {
      if (ready[k].revents == 0) continue;
      char block[512];
      const ssize_t n = read(ends[k], block, sizeof block);
      if (n > 0) texts[k].append(block, static_cast<size_t>(n));
      open[k] = n > 0;
    }
    // A slow reader: the run meets full pipes again and again.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  close(output[0]);
  close(errors[0]);
  EXPECT_EQ(finishCommand(run).exitStatus, 0) << texts[1];
  const auto count = [](const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(texts[0], "\n"), 300u);
  EXPECT_NE(texts[0].find("p299: 1 cells defined"), std::string::npos);
  // A warning for each point without land, and nothing else.
  EXPECT_GT(count(texts[1], "\n"), 0u);
  EXPECT_EQ(count(texts[1], "\n"), count(texts[0], " 0 saved ("));
  EXPECT_EQ(count(texts[1], "gridsifter extract: warning: region p"), count(texts[1], "\n")) << texts[1];
}

TEST(ExtractCommit, WhatAStoppedRunLeftIsRemovedByTheNextRun) {
  // The first run waits for its data in a pipe, its stage made, and is killed; its stage and lock
  // file stay. The next run into the folder removes them and says so. The pipe's first bytes tell the
  // run that it is a data file: they are fed, and then no more.
  const std::string folder = makeProgramFolder();
  const std::string pipePath = folder + "/data.fifo";
  ASSERT_EQ(mkfifo(pipePath.c_str(), 0600), 0);
  const StartedCommand stopped = startExtract({"--data", pipePath, "--box", "a=50,40,10,0", "--out", "out"}, folder);
  const int feed = open(pipePath.c_str(), O_WRONLY | O_CLOEXEC);
  const std::string head = readFile(sampleFile()).substr(0, 65536);
  ASSERT_EQ(write(feed, head.data(), head.size()), static_cast<ssize_t>(head.size()));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool staged = false;
  while (!staged && std::chrono::steady_clock::now() < deadline) {
    for (const std::string& name : folderEntries(folder + "/out"))
      staged = staged || name.rfind(".gridsifter-partial-", 0) == 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(staged);
  kill(stopped.pid, SIGKILL);
  finishCommand(stopped);
  close(feed);
  const CommandRun next =
      extract({"--data", sampleFile(), "--box", "a=50,40,10,0", "--years", "1901", "--out", "out"}, folder);
  EXPECT_EQ(next.exitStatus, 0) << next.err;
  EXPECT_NE(next.err.find("removed 1 folder(s) of unfinished files"), std::string::npos) << next.err;
  EXPECT_EQ(folderEntries(folder + "/out"), (std::vector<std::string>{"a.TSF", "a.XY", "a.csv", "manifest.json"}));
}

// What the output folder holds besides the run's files: stage and aside folders, journals, locks.
std::vector<std::string> traces(const std::string& out) {
  std::vector<std::string> found;
  for (const std::string& name : folderEntries(out))
    if (name.rfind(".gridsifter-", 0) == 0) found.push_back(name);
  return found;
}

TEST(ExtractCommit, AFailedRunLeavesNoTraceAndRemovesOnlyItsOwnFolders) {
  const std::string folder = makeProgramFolder();
  // A run that fails in its pass, into a folder it had to make: the folder goes again.
  const CommandRun failed =
      extract({"--data", shortFile(), "--box", "a=50,40,10,0", "--years", "1901", "--out", "new/deeper"}, folder);
  EXPECT_EQ(failed.exitStatus, 2);
  EXPECT_FALSE(fs::exists(folder + "/new"));
  // A folder named as a stage but not made by a run (it has no mark) is left as it is, files and all;
  // an empty one of that name, as a run killed right after making its stage leaves it, goes.
  fs::create_directories(folder + "/out/.gridsifter-partial-mine");
  writeFile(folder + "/out/.gridsifter-partial-mine/notes.txt", "mine\n");
  fs::create_directories(folder + "/out/.gridsifter-partial-empty");
  const CommandRun run =
      extract({"--data", sampleFile(), "--box", "a=50,40,10,0", "--years", "1901", "--out", "out"}, folder);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(readFile(folder + "/out/.gridsifter-partial-mine/notes.txt"), "mine\n");
  EXPECT_EQ(traces(folder + "/out"), std::vector<std::string>{".gridsifter-partial-mine"});
}

TEST(ExtractCommit, AFullDiskAtAnyPointOfTheCommitLeavesThePreviousRunAndNoTrace) {
  // The output folder on a file system of its own, made just large enough for the previous run's files
  // and then a page at a time more, until the run succeeds: each run that fails leaves the previous
  // files and nothing else, and says so last when its summary had gone out.
  const std::vector<std::string> arguments = {"--data",   sampleFile(), "--box",  "b=45,44,21,20",
                                              "--point",  "c=47.4,8.5", "--out",  "disk/out",
                                              "--format", "tsf,xy,csv", "--quiet"};
  const auto withYears = [&](const std::string& years) {
    std::vector<std::string> all = arguments;
    all.insert(all.end(), {"--years", years});
    return all;
  };
  const std::string folder = makeProgramFolder();
  const std::string disk = folder + "/disk";
  fs::create_directory(disk);
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64m") != 0) {
    GTEST_SKIP() << "a full file system needs a tmpfs mount, which is not permitted here: " << std::strerror(errno);
  }
  ASSERT_EQ(extract(withYears("1901"), folder).exitStatus, 0);
  const Snapshot previous = snapshot(disk + "/out");
  const long page = sysconf(_SC_PAGESIZE);
  int64_t usedPages = 0;
  for (const auto& [name, content] : previous.contents)
    usedPages += (static_cast<int64_t>(content.size()) + page - 1) / page;
  umount(disk.c_str());
  bool journalFailed = false, succeeded = false;
  for (int64_t spare = 0; spare < 64 && !succeeded; ++spare) {
    SCOPED_TRACE(std::to_string(spare) + " pages to spare");
    const std::string size = "size=" + std::to_string((usedPages + spare) * page);
    ASSERT_EQ(mount("tmpfs", disk.c_str(), "tmpfs", 0, size.c_str()), 0) << std::strerror(errno);
    fs::create_directory(disk + "/out");
    for (const auto& [name, content] : previous.contents) writeFile(disk + "/out/" + name, content);
    const Snapshot before = snapshot(disk + "/out");
    const CommandRun run = extract(withYears("1902"), folder);
    if (run.exitStatus == 0) {
      succeeded = true;
      EXPECT_TRUE(traces(disk + "/out").empty());
    } else {
      EXPECT_EQ(run.exitStatus, 2) << run.err;
      EXPECT_TRUE(snapshot(disk + "/out") == before) << run.err << names(contents(disk + "/out"));
      journalFailed = journalFailed || run.err.find(kJournal + ".new") != std::string::npos;
      if (!run.out.empty()) {
        EXPECT_EQ(run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1),
                  "nothing was replaced: disk/out still holds the previous run's files (the summary above is of this "
                  "run, whose files were not put in place)\n")
            << run.err;
      }
    }
    umount(disk.c_str());
  }
  EXPECT_TRUE(succeeded);
  EXPECT_TRUE(journalFailed);
}

TEST(ExtractCommit, AStaleLockOfAnotherUsersRunIsTakenOverOrNamed) {
  // The lock file a killed run of root's left, in a folder every user may write in; the next run is
  // nobody's. One it can read it takes over; one it cannot even open it names, with what to do.
  const std::string folder = makeProgramFolder();
  const std::string data = folder + "/data.dat";
  fs::copy_file(sampleFile(), data);
  fs::permissions(data, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  struct Case {
    fs::perms lockMode;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read, 0, ""},
      {fs::perms::owner_read | fs::perms::owner_write, 2,
       "gridsifter extract: cannot open the lock file out/.gridsifter-lock: Permission denied; it belongs to the user "
       "with the id 0, whose run made it. If no run is writing into out, that run was stopped before it could remove "
       "the file: remove it and run again\n"},
  };
  for (const Case& c : cases) {
    const std::string out = folder + "/out";
    fs::remove_all(out);
    fs::create_directory(out);
    fs::permissions(out, fs::perms::all);
    writeFile(out + "/.gridsifter-lock", "");
    fs::permissions(out + "/.gridsifter-lock", c.lockMode);
    const CommandRun run =
        runCommand("/usr/bin/setpriv",
                   {"--reuid=65534", "--regid=65534", "--clear-groups", folder + "/gridsifter", "extract", "--data",
                    data, "--box", "a=50,40,10,0", "--years", "1901", "--out", "out", "--quiet"},
                   folder);
    if (run.exitStatus == 127 || run.err.find("setpriv") != std::string::npos) {
      GTEST_SKIP() << "runs as another user are not possible here: " << run.err;
    }
    EXPECT_EQ(run.exitStatus, c.status) << run.err;
    if (c.status == 0) {
      EXPECT_TRUE(traces(out).empty());
    } else {
      EXPECT_EQ(run.err, c.message);
    }
  }
}

TEST(ExtractCommit, AJournalWhoseStageIsALinkOutOfTheFolderIsRefused) {
  // Undoing the journal's moves would take out/a.csv through the link into elsewhere/.
  const std::string folder = makeProgramFolder();
  fs::create_directories(folder + "/out");
  fs::create_directories(folder + "/elsewhere");
  writeFile(folder + "/elsewhere/b.csv", "b");
  writeFile(folder + "/out/a.csv", "a");
  fs::create_directory_symlink("../elsewhere", folder + "/out/.gridsifter-partial-1");
  writeFile(folder + "/out/" + kJournal,
            "gridsifter commit journal 1\nstage .gridsifter-partial-1\naside .gridsifter-old-1\nnew a.csv\n"
            "new b.csv\nend\n");
  const Snapshot before = snapshot(folder + "/out");
  const CommandRun run =
      extract({"--data", sampleFile(), "--box", "a=50,40,10,0", "--years", "1901", "--out", "out"}, folder);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_NE(run.err.find("names a stage or aside folder that is a link"), std::string::npos) << run.err;
  EXPECT_EQ(snapshot(folder + "/out"), before);
  EXPECT_EQ(folderEntries(folder + "/elsewhere"), std::vector<std::string>{"b.csv"});
}

}  // namespace
