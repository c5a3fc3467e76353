// Standard input that ends early, as a script that stops or a pipe that closes leaves it: one
// scripted run through every prompt (the pause, each coordinate, both confirmations, each year),
// with rejected answers and restarts, is cut after each of its lines. The read that meets the end of
// input ends the run at once with "Attempt to read past end of file" and exit status 2, after
// exactly what the whole script showed up to that prompt; nothing loops. A last line without its
// line feed counts as a line. The exit prompt of a run without its data file ends with status 0.
// Console streams that cannot be used at all (not open, a folder, a full device) end the run in the
// error end without touching the output files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/console_texts.h"
#include "support/data_fixture.h"
#include "support/file_contents.h"
#include "support/program_run.h"

namespace {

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
    {"", kIntroPause},    {"45", kLatMax},                           // no decimal point
    {"45.0", kLatMax},    {"50.0", kLatMin},                         // above the maximum
    {"30.0", kLatMin},    {"20.0", kLonMax},   {"-190.0", kLonMin},  // out of range
    {"-10.0", kLonMin},   {"F", kConfirm},                           // the box is rejected: the introduction again
    {"", kIntroPause},    {"45.0", kLatMax},   {"30.0", kLatMin},
    {"20.0", kLonMax},    {"-10.0", kLonMin},  {"", kConfirm},        // empty lines are passed over by the same read
    {"  ", kSameRead},    {"T", kSameRead},    {"19a0", kFirstYear},  // unreadable: asked again without a word
    {"1800", kFirstYear},                                             // out of range
    {"1950", kFirstYear}, {"1940", kLastYear},                        // before the first year
    {"1960", kLastYear},  {"F", kConfirm},                            // the span is rejected: its heading again
    {"1950", kFirstYear}, {"1950", kLastYear}, {"T", kConfirm},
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
      const size_t shown =
          withPartial ? (k + 1 < kScript.size() ? shownBefore[k + 1] : std::string::npos) : shownBefore[k];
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

// The reason the error end gives when the console cannot be used at all.
struct UnusableStreams {
  ConsoleStreams streams;
  const char* report;  // in the error report; nullptr when the error stream itself is unusable
  bool bannerShown;
};

TEST(ClosedInput, UnusableConsoleStreamsEndTheRunWithoutTouchingTheOutputFiles) {
  // A data file whose records would read as answers, had the program taken the data file for its
  // standard input: the run would then get to the output.
  const std::string data = makeDataText(1, [](int, int, int row) {
    return row == 180 ? fieldsRecord(361, [](int c) { return c == 361 ? 1.5f : -99.99f; }) : std::string("0.5");
  });
  const std::string answers = "\n0.5\n0.0\n0.5\n0.0\nT\n1901\n1901\nT\n";
  const UnusableStreams cases[] = {
      {{kClosedStream, "", ""}, "reading standard input: Bad file descriptor", true},
      {{"/", "", ""}, "reading standard input: Is a directory", true},
      {{"", kClosedStream, ""}, "writing standard output: Bad file descriptor", false},
      {{"", "/dev/full", ""}, "writing standard output: No space left on device", false},
      // The error stream closed as well: the streams the program opens must not take its place.
      {{kClosedStream, "", kClosedStream}, nullptr, true},
      {{kClosedStream, kClosedStream, kClosedStream}, nullptr, false},
      {{"", "/dev/full", "/dev/full"}, nullptr, false},
  };
  for (const UnusableStreams& c : cases) {
    SCOPED_TRACE("input '" + c.streams.input + "', output '" + c.streams.output + "', error '" + c.streams.error + "'");
    const std::string folder = makeProgramFolder();
    writeFile(folder + "/" + std::string(kDataFileName), data);
    const std::string tsf = folder + "/" + std::string(kTimeSeriesFileName);
    const std::string xy = folder + "/" + std::string(kCellListFileName);
    writeFile(tsf, "an earlier time series\n");
    writeFile(xy, "an earlier cell list\n");
    const ProgramRun run = runProgramOnStreams(folder, answers, c.streams);
    EXPECT_FALSE(run.hung);
    EXPECT_EQ(run.exitStatus, 2);
    if (c.report != nullptr) {
      EXPECT_NE(run.err.find(c.report), std::string::npos) << run.err;
    }
    if (c.streams.output.empty()) {
      // Nothing after the pause of the introduction, or nothing at all.
      EXPECT_EQ(run.out.substr(0, kBanner.size()), c.bannerShown ? std::string(kBanner) : std::string());
      EXPECT_EQ(run.out.find(kLatMax), std::string::npos);
    }
    EXPECT_EQ(readFile(tsf), "an earlier time series\n");
    EXPECT_EQ(readFile(xy), "an earlier cell list\n");
    EXPECT_EQ(readFile(folder + "/" + std::string(kDataFileName)), data);
  }
}

}  // namespace
