// How a run's files replace the previous run's in the output folder, all or nothing.
//
// The new files wait in the stage folder. The commit first writes a journal naming every file that
// moves, then moves each replaced or dropped old file into an aside folder, then each new file from
// the stage into the output folder; it removes the journal and only then frees the old files, so the
// moment in which the folder shows a mix is a few renames long, whatever the files' sizes. A failed
// move puts everything back. A run killed inside the moves leaves the journal, and the next run into
// the folder finishes the move (every new file had left the stage) or undoes it (some had not).
// Stage and aside folders of runs that ended without finishing are removed by the next run.
#pragma once

#include <string>
#include <vector>

inline constexpr const char* kJournalName = ".gridsifter-journal";
inline constexpr const char* kStagePrefix = ".gridsifter-partial-";
inline constexpr const char* kAsidePrefix = ".gridsifter-old-";

struct CommitJournal {
  std::string stageName;              // the stage folder, inside the output folder
  std::string asideName;              // where the old files wait until the switch is over
  std::vector<std::string> newNames;  // files moved from the stage into the output folder
  std::vector<std::string> oldNames;  // files moved from the output folder aside
};

// Writes the journal into `outDir` whole (a new file renamed into place), so that it is either
// there complete or not at all. False with `error` set.
bool writeJournal(const std::string& outDir, const CommitJournal& journal, std::string& error);

enum class SwitchEnd {
  Switched,  // the new files are in place; the old ones wait aside, to be freed
  PutBack,   // a move failed, and every file is back where it was before
  Stuck,     // a move failed, and so did putting the files back: the journal, the stage and the aside
             // folder stay as they are for the next run to finish the undoing
};

// Moves the old files aside and the new ones in, and removes the journal unless it is Stuck. `error`
// says which move failed. The journal must be written before.
SwitchEnd switchFiles(const std::string& outDir, const CommitJournal& journal, std::string& error);

// Run with the output lock held, before the run makes its stage: finishes or undoes the switch of a
// run that was killed inside it, removes the stage and aside folders that runs ended without
// finishing left, and says in `notes` (one line each) what it did. False with `error` set when a
// journal cannot be read or its moves cannot be completed or undone: the folder is then left alone.
bool recoverOutputFolder(const std::string& outDir, std::vector<std::string>& notes, std::string& error);
