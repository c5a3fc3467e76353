// The files of an extraction are written in a stage folder of their own inside the output folder, and
// replace the previous run's files in one commit once the whole run has succeeded (see
// commit/commit_journal.h): a failed or interrupted run leaves the output folder as it was. One run at
// a time writes into an output folder.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "commit/commit_checks.h"
#include "commit/output_lock.h"

struct StagedFiles {
  std::string outDir;     // where the files end up
  std::string stageName;  // the stage folder's name in it
  std::string stageDir;   // where they are written meanwhile
  OutputLock lock;
  std::vector<std::string> names;  // every file the run may write, known before the first is made
  // The folders the run made for the output folder, outermost first: a run that fails removes them.
  std::vector<std::string> madeFolders;
  bool committed = false;

  StagedFiles() = default;
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;
  // A stage that was not committed is removed, however the run ends; then the lock goes.
  ~StagedFiles();
};

// Checks that every file the run may write (`names`) can be named in the stage and in `outDir`, and
// the output folder's path (commit/output_folder.h), makes the output folder (and its parents) when
// missing, takes its lock, finishes or undoes what earlier runs left there (saying what in `notes`),
// and makes a fresh stage folder with its mark. False with `error` set when any of that is not
// possible. A run that ends without its commit leaves nothing of what it made: the stage, the lock and
// the folders it made go.
bool openStage(StagedFiles& staged, const std::string& outDir, std::vector<std::string> names,
               std::vector<std::string>& notes, std::string& error);

// Where `name` is written while the run goes on.
std::string stagedPath(const StagedFiles& staged, const std::string& name);

// Removes every staged file and the stage folder.
void discardStage(const StagedFiles& staged);

// What is done once the commit's checks have passed and before any file moves; false with `error`
// set stops the commit (the summary of the run goes out here: when it cannot, nothing is replaced).
using BeforeSwitch = std::function<bool(std::string& error)>;

// Replaces the previous run's files in the output folder with the files `written` in the stage, all
// of them or none, after the checks of commit/commit_checks.h against `inputs`: the files the
// previous run's manifest lists and this run does not write go too. Signals are held off while the
// files move. The old files are freed after the switch. False with `error` set; the output folder then
// holds the previous run's files, and when `beforeSwitch` had done its part (the summary was written)
// the last line of `error` says so.
bool commitStage(StagedFiles& staged, const std::vector<std::string>& written, const std::vector<InputFile>& inputs,
                 const BeforeSwitch& beforeSwitch, std::string& error);
