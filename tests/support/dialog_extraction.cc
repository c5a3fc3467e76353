/*
 * Drives whole program runs through their dialogs. dialogAnswers builds the typed answers.
 * runExtraction writes the data and any earlier output files into a program folder, runs the
 * program, and splits its output at the last span confirmation. reference runs in a fresh folder
 * and expects status 0.
 */
#include "support/dialog_extraction.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/console_texts.h"
#include "support/file_contents.h"

std::string dialogAnswers(const std::vector<std::string>& box, const std::string& firstYear,
                          const std::string& lastYear) {
  // The leading newline answers the introduction's pause.
  std::string answers = "\n";
  for (const std::string& bound : box) answers += bound + "\n";
  // Box {"10","-10","20","0"} with years 1901 and 1902 gives
  // "\n10\n-10\n20\n0\nT\n1901\n1902\nT\n". The first T confirms the box, the second the span.
  return answers + "T\n" + firstYear + "\n" + lastYear + "\nT\n";
}

std::string dialogAnswers(const AreaSelection& box, int firstYear, int lastYear) {
  std::vector<std::string> typed;
  for (const float bound : {box.latMax, box.latMin, box.lonMax, box.lonMin}) {
    char text[32];
    // A bound of 10 is typed as "10.0".
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bound));
    typed.emplace_back(text);
  }
  return dialogAnswers(typed, std::to_string(firstYear), std::to_string(lastYear));
}

std::string folderWithData(std::string_view data) {
  const std::string folder = makeProgramFolder();
  writeFile(folder + "/" + std::string(kDataFileName), data);
  return folder;
}

Extraction runExtraction(const std::string& folder, std::string_view data, std::string_view answers,
                         const EarlierOutputs& earlier) {
  writeFile(folder + "/" + std::string(kDataFileName), data);
  const std::string tsf = folder + "/" + std::string(kTimeSeriesFileName);
  const std::string xy = folder + "/" + std::string(kCellListFileName);
  if (earlier.timeSeries) writeFile(tsf, *earlier.timeSeries);
  if (earlier.cellList) writeFile(xy, *earlier.cellList);
  Extraction e;
  e.run = runProgram(folder, answers);
  // rfind takes the last confirmation, so output before any earlier prompt is left out.
  const size_t prompt = e.run.out.rfind(kSpanConfirmation);
  e.dialogsEnded = prompt != std::string::npos;
  if (e.dialogsEnded) e.afterDialogs = e.run.out.substr(prompt + kSpanConfirmation.size());
  // Missing output files read as "".
  e.timeSeries = readFile(tsf);
  e.cellList = readFile(xy);
  return e;
}

Extraction reference(std::string_view answers, std::string_view data) {
  Extraction r = runExtraction(makeProgramFolder(), data, answers);
  // EXPECT rather than ASSERT lets the run still be returned, with standard error shown on
  // failure.
  EXPECT_EQ(0, r.run.exitStatus) << r.run.err;
  return r;
}
