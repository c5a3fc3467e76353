// What a run's commit replaces and removes in the output folder, and the checks made before any of it
// moves: the files the run reads are never replaced, a file another program holds a lock on (the
// interactive program locks the files it writes) is never replaced, and nothing but a file or a link
// is ever moved out of the way.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A file the run reads (the data file, a regions file), by device and inode, whatever path leads there.
struct InputFile {
  std::string path;  // as given, for messages
  dev_t device = 0;
  ino_t inode = 0;
};

struct CommitPlan {
  std::vector<std::string> newNames;  // the run's files, as written in the stage
  // Files in the output folder that go: those the new files replace, and those of the previous run
  // that this run does not write again.
  std::vector<std::string> oldNames;
  // The old files, open and locked, so that no other program starts writing one of them between the
  // check and the switch; let go of when they are freed.
  std::vector<int> lockedOld;
};

// The files the previous run's manifest in `outDir` says it wrote (each region's and the run's own),
// as far as they are plain names of that folder; none when there is no manifest that reads.
std::vector<std::string> previousRunFiles(const std::string& outDir);

// Plans the commit of the files `written` in the stage into `outDir`, the previous run's files that
// this run does not write going too. False with `error` set, and nothing planned, when a new file
// would replace a folder or another special file, one of `inputs`, or a file another program holds a
// lock on. A previous run's file that is one of `inputs` or locked is left where it is.
bool planCommit(const std::string& outDir, const std::vector<std::string>& written,
                const std::vector<InputFile>& inputs, CommitPlan& plan, std::string& error);

// Closes the old files the plan holds open.
void releaseOldFiles(CommitPlan& plan);
