// Whole runs of the interactive program on a data file, as a user makes them, and the output files
// they leave behind.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grid/area_selection.h"
#include "support/program_run.h"

// The answers that take the dialogs through a box and a span of years, each confirmed: the box's
// bounds typed as given (top and bottom latitude, right and left longitude), or with one decimal.
std::string dialogAnswers(const std::vector<std::string>& box, const std::string& firstYear,
                          const std::string& lastYear);
std::string dialogAnswers(const AreaSelection& box, int firstYear, int lastYear);

// A fresh program folder (makeProgramFolder) with `data` as its data file.
std::string folderWithData(std::string_view data);

// What a run leaves: its console and the two output files afterwards ("" for a missing file).
struct Extraction {
  ProgramRun run;
  bool dialogsEnded = false;  // the span's confirmation prompt came
  std::string afterDialogs;   // standard output after that prompt
  std::string timeSeries;
  std::string cellList;
};

// Output files an earlier run left; none where empty.
struct EarlierOutputs {
  std::optional<std::string> timeSeries;
  std::optional<std::string> cellList;
};

// Lays `data` and the earlier output files into `folder` (a program folder) and runs the program
// there with `answers`.
Extraction runExtraction(const std::string& folder, std::string_view data, std::string_view answers,
                         const EarlierOutputs& earlier = {});

// An ordinary run in a folder of its own, which must end with status 0: what other runs are
// compared with.
Extraction reference(std::string_view answers, std::string_view data);
