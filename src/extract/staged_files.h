// The files of an extraction are written in a folder of their own inside the output folder and move
// to their final names only when the whole run has succeeded: a failed or interrupted run leaves the
// output folder as it was.
#pragma once

#include <string>
#include <vector>

struct StagedFiles {
  std::string outDir;    // where the files end up
  std::string stageDir;  // where they are written meanwhile
  std::vector<std::string> names;  // every file the run may write, known before the first is made
  bool committed = false;

  StagedFiles() = default;
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;
  // A stage that was not committed is removed, however the run ends.
  ~StagedFiles();
};

// Makes the output folder (and its parents) when missing and a fresh stage folder in it. False with
// `error` set when that is not possible.
bool openStage(StagedFiles& staged, const std::string& outDir, std::string& error);

// Fixes the names the run may write (all of them, before the first is written), so that the error
// end, an interrupting signal and the final move all know them.
void planStagedNames(StagedFiles& staged, std::vector<std::string> names);

// Where `name` is written while the run goes on.
std::string stagedPath(const StagedFiles& staged, const std::string& name);

// Removes every staged file and the stage folder.
void discardStage(const StagedFiles& staged);

// Moves every staged file that exists to its final name in the output folder, with signals held off
// so the move is not cut in half, then removes the stage folder. False with `error` set on a failure.
bool commitStage(StagedFiles& staged, std::string& error);
