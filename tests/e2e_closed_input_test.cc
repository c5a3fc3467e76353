// Standard input that ends early, as a script that stops or a pipe that closes leaves it: one
// scripted run through every prompt (the pause, each coordinate, both confirmations, each year),
// with rejected answers and restarts, is cut after each of its lines. The read that meets the end of
// input ends the run at once with "Attempt to read past end of file" and exit status 2, after
// exactly what the whole script showed up to that prompt; nothing loops. A last line without its
// line feed counts as a line. The exit prompt of a run without its data file ends with status 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_run.h"

namespace {

const std::string kPause = "  HIT RETURN to continue\n";
const std::string kLatMax = "Enter Max Latitude  [TOP]   ==> ";
const std::string kLatMin = "Enter Min Latitude  [BOTTOM]==> ";
const std::string kLonMax = "Enter Max Longitude [RIGHT] ==> ";
const std::string kLonMin = "Enter Min Longitude [LEFT]  ==> ";
const std::string kConfirm = "Is this ok? [T]rue or [F]alse ==> ";
const std::string kFirstYear = "FYOD ==> ";
const std::string kLastYear = "LYOD ==> ";
const std::string kExit = "  Hit RETURN to exit\n";
const std::string kSameRead;  // the line goes to the read already waiting: no prompt of its own

struct ScriptLine {
  std::string text;
  const std::string& prompt;  // what the program shows before it reads the line
};

const std::vector<ScriptLine> kScript = {
    {"", kPause},
    {"45", kLatMax},  // no decimal point
    {"45.0", kLatMax},
    {"50.0", kLatMin},  // above the maximum
    {"30.0", kLatMin},
    {"20.0", kLonMax},
    {"-190.0", kLonMin},  // out of range
    {"-10.0", kLonMin},
    {"F", kConfirm},  // the box is rejected: the introduction again
    {"", kPause},
    {"45.0", kLatMax},
    {"30.0", kLatMin},
    {"20.0", kLonMax},
    {"-10.0", kLonMin},
    {"", kConfirm},  // empty lines are passed over by the same read
    {"  ", kSameRead},
    {"T", kSameRead},
    {"19a0", kFirstYear},  // unreadable: asked again without a word
    {"1800", kFirstYear},  // out of range
    {"1950", kFirstYear},
    {"1940", kLastYear},  // before the first year
    {"1960", kLastYear},
    {"F", kConfirm},  // the span is rejected: its heading again
    {"1950", kFirstYear},
    {"1950", kLastYear},
    {"T", kConfirm},
};

std::string scriptLines(size_t count) {
  std::string input;
  for (size_t k = 0; k < count; ++k) input += kScript[k].text + "\n";
  return input;
}

ProgramRun runNextToEmptyDataFile(const std::string& input) {
  const std::string folder = makeProgramFolder();
  writeFile(folder + "/" + std::string(kDataFileName), "");
  return runProgram(folder, input);
}

TEST(ClosedInput, EveryPromptOfAScriptedRunEndsTheRunAtOnce) {
  // The whole script gets through both dialogs; the empty data file then ends the run.
  const ProgramRun whole = runNextToEmptyDataFile(scriptLines(kScript.size()));
  ASSERT_EQ(whole.exitStatus, 2);
  ASSERT_NE(whole.err.find("reading scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new"), std::string::npos) << whole.err;
  // Where the prompt that reads each line ends in the whole run's output.
  std::vector<size_t> shownBefore;
  size_t at = 0;
  for (const ScriptLine& line : kScript) {
    if (!line.prompt.empty()) {
      at = whole.out.find(line.prompt, at);
      ASSERT_NE(at, std::string::npos) << "no prompt '" << line.prompt << "' for line " << shownBefore.size();
      at += line.prompt.size();
    }
    shownBefore.push_back(at);
  }

  for (size_t k = 0; k < kScript.size(); ++k) {
    // Cut after k lines: the read of line k meets the end of input. And the same with line k
    // present but without its line feed: it is read, and the read after it meets the end.
    const bool partialLine = !kScript[k].text.empty();
    for (const bool withPartial : {false, true}) {
      if (withPartial && !partialLine) continue;
      const std::string input = scriptLines(k) + (withPartial ? kScript[k].text : "");
      const size_t shown = withPartial ? (k + 1 < kScript.size() ? shownBefore[k + 1] : std::string::npos) : shownBefore[k];
      const ProgramRun run = runNextToEmptyDataFile(input);
      SCOPED_TRACE("input '" + input + "'");
      EXPECT_FALSE(run.hung);
      if (withPartial && k + 1 == kScript.size()) {
        // The last line complete but for its line feed: the dialogs are done as with the whole script.
        EXPECT_EQ(run.out, whole.out);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.err, whole.err);
        continue;
      }
      EXPECT_EQ(run.out, whole.out.substr(0, shown));
      EXPECT_EQ(run.exitStatus, 2);
      EXPECT_NE(run.err.find("reading standard input"), std::string::npos) << run.err;
      EXPECT_NE(run.err.find("Attempt to read past end of file"), std::string::npos) << run.err;
    }
  }
}

TEST(ClosedInput, ExitPromptWithoutDataFileEndsNormally) {
  for (const char* input : {"", "\n", "no line feed"}) {
    const ProgramRun run = runProgram(makeProgramFolder(), input);
    EXPECT_FALSE(run.hung);
    EXPECT_EQ(run.exitStatus, 0) << "input '" << input << "'";
    EXPECT_EQ(run.err, "");
    ASSERT_GE(run.out.size(), kExit.size());
    EXPECT_EQ(run.out.substr(run.out.size() - kExit.size()), kExit) << "input '" << input << "'";
  }
}

}  // namespace
