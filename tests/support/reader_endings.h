// The ways a run ends when the data file stops too early or a field of the box cannot be read: one
// table of cases that the reader's tests run in-process and the end-to-end tests run through the
// real program. Whichever way it ends, a run leaves output files from an earlier run as they were.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "grid/area_selection.h"

struct ReaderEnding {
  const char* name;       // letters only: it names the test
  std::string (*data)();  // the data file
  AreaSelection box;      // as typed into the dialog
  int firstYear;
  int lastYear;
  int segment1Columns;  // the box's columns in segment 1 where the case turns on them; -1: any
  int exitStatus;
  std::string consoleLines;  // what the run writes after the dialogs
  std::string errorReport;   // a piece of standard error; "": nothing is written there
};

const std::vector<ReaderEnding>& readerEndings();

// Names the case in a failing test's message.
inline void PrintTo(const ReaderEnding& c, std::ostream* out) { *out << c.name; }
