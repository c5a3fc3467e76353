// The program in an unkind environment: concurrent runs, links to the data file, a file-size limit,
// FIFOs, non-blocking console streams, an answers file shared by two runs, stray signals. Waits are
// on the program's output or state, never on time. (The address-space sweep, which takes minutes,
// is in slow_address_space_test.cc.)
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/console_texts.h"
#include "support/data_fixture.h"
#include "support/dialog_extraction.h"
#include "support/file_contents.h"
#include "support/program_run.h"
#include "support/sanitizer_build.h"
#include "support/watched_process.h"

namespace {

namespace fs = std::filesystem;

const std::string kTsf(kTimeSeriesFileName);
const std::string kXy(kCellListFileName);
const std::string kData(kDataFileName);

// Two rows of 720 land cells (44.75 and 44.25 north) over two years: 1440 cells, about 410 KB of
// time series and 108 KB of console lines, more than a pipe holds.
const std::string kStripAnswers = "\n45.0\n44.0\n180.0\n-180.0\nT\n1901\n1902\nT\n";
const std::string kSmallAnswers = "\n45.0\n44.0\n11.0\n10.0\nT\n1901\n1902\nT\n";

const std::string& stripData() {
  static const std::string data = makeDataText(2, [](int year, int month, int row) {
    if (row != 91 && row != 92) return std::string();
    return fieldsRecord(720, [&](int column) { return static_cast<float>((column + year + month) % 40) / 10.0f; });
  });
  return data;
}

std::string errorLine(const std::string& operation, const std::string& target, const std::string& reason) {
  return "gridsifter: I/O error while " + operation + " " + target + ": " + reason + "\n";
}

// --- 1. Two runs at once --------------------------------------------------------------------------

TEST(Hardening, SecondRunAtTheSameTimeIsRefusedAndTouchesNothing) {
  const std::string folder = folderWithData(stripData());
  writeFile(folder + "/" + kTsf, "earlier series\n");
  writeFile(folder + "/" + kXy, "earlier list\n");
  Process first = start(folder);
  ASSERT_TRUE(waitForOutput(first, kIntroPause));  // the first run holds its files from here on

  const ProgramRun second = runProgram(folder, kStripAnswers);
  EXPECT_EQ(2, second.exitStatus);
  EXPECT_EQ(std::string(kBanner), second.out);
  EXPECT_EQ(errorLine("opening", kTsf, "another run is using it"), second.err);
  EXPECT_EQ("earlier series\n", readFile(folder + "/" + kTsf));
  EXPECT_EQ("earlier list\n", readFile(folder + "/" + kXy));

  give(first, kStripAnswers);
  const int status = finish(first);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << first.errText;
  const Extraction alone = reference(kStripAnswers, stripData());
  EXPECT_EQ(alone.run.out, first.outText);
  EXPECT_EQ(alone.timeSeries, readFile(folder + "/" + kTsf));
  EXPECT_EQ(alone.cellList, readFile(folder + "/" + kXy));
}

// --- 2. Output names that lead to the data file or to each other -----------------------------------

TEST(Hardening, OutputNamesLeadingToTheDataFileOrToEachOtherAreRefused) {
  struct Case {
    const char* what;
    std::function<void(const std::string& folder, const std::string& elsewhere)> lay;
    std::string err;  // empty: an ordinary run
  };
  const std::string sameAsData = "it is the same file as " + kData;
  const std::vector<Case> cases = {
      {"series hard link to the data file",
       [](auto& f, auto&) { fs::create_hard_link(f + "/" + kData, f + "/" + kTsf); },
       errorLine("opening", kTsf, sameAsData)},
      {"series symbolic link to the data file", [](auto& f, auto&) { fs::create_symlink(kData, f + "/" + kTsf); },
       errorLine("opening", kTsf, sameAsData)},
      {"list hard link to the data file", [](auto& f, auto&) { fs::create_hard_link(f + "/" + kData, f + "/" + kXy); },
       errorLine("opening", kXy, sameAsData)},
      {"list symbolic link to the data file",
       [](auto& f, auto&) { fs::create_symlink(f + "/" + kData, f + "/" + kXy); },
       errorLine("opening", kXy, sameAsData)},
      {"list symbolic link to the series file",
       [](auto& f, auto&) {
         writeFile(f + "/" + kTsf, "earlier series\n");
         fs::create_symlink(kTsf, f + "/" + kXy);
       },
       errorLine("opening", kXy, "it is the same file as " + kTsf)},
      {"list hard link to the series file",
       [](auto& f, auto&) {
         writeFile(f + "/" + kTsf, "earlier series\n");
         fs::create_hard_link(f + "/" + kTsf, f + "/" + kXy);
       },
       errorLine("opening", kXy, "it is the same file as " + kTsf)},
      {"series link to /dev/null", [](auto& f, auto&) { fs::create_symlink("/dev/null", f + "/" + kTsf); }, ""},
      {"list link to a file in another folder",
       [](auto& f, auto& elsewhere) { fs::create_symlink(elsewhere + "/list", f + "/" + kXy); }, ""},
  };
  const Extraction alone = reference(kSmallAnswers, stripData());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = folderWithData(stripData());
    const std::string elsewhere = makeProgramFolder();
    c.lay(folder, elsewhere);
    const ProgramRun run = runProgram(folder, kSmallAnswers);
    EXPECT_EQ(stripData(), readFile(folder + "/" + kData));
    if (c.err.empty()) {
      EXPECT_EQ(0, run.exitStatus);
      EXPECT_EQ("", run.err);
      EXPECT_EQ(alone.run.out, run.out);
      if (fileExists(elsewhere + "/list")) {
        EXPECT_EQ(alone.cellList, readFile(elsewhere + "/list"));
      }
    } else {
      EXPECT_EQ(2, run.exitStatus);
      EXPECT_EQ(c.err, run.err);
      EXPECT_EQ(std::string(kBanner), run.out);
      if (c.err.find(kTsf + "\n") != std::string::npos) {
        EXPECT_EQ("earlier series\n", readFile(folder + "/" + kTsf));
      }
    }
  }
}

// --- 3. and 4. A file-size limit, and the summary only once the output is safe --------------------

TEST(Hardening, FileSizeLimitIsAWriteFailureNamingTheFile) {
  const std::string folder = folderWithData(stripData());
  constexpr rlim_t kLimit = 200 * 1024;  // the cell list (95 KB) fits, the time series (410 KB) does not
  Process p = start(folder, limited(RLIMIT_FSIZE, kLimit));
  give(p, kStripAnswers);
  const int status = finish(p);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(2, WEXITSTATUS(status));
  EXPECT_EQ(errorLine("writing", kTsf, "File too large"), p.errText);
  EXPECT_EQ(std::string::npos, p.outText.find("PROGRAM TERMINATING NORMALLY"));
  EXPECT_EQ(kLimit, fs::file_size(folder + "/" + kTsf));
  EXPECT_EQ(reference(kStripAnswers, stripData()).cellList, readFile(folder + "/" + kXy));
}

TEST(Hardening, NoSummaryBeforeBothFilesAreWrittenAndEveryFailedFileIsReported) {
  const std::string folder = folderWithData(stripData());
  Process p = start(folder, limited(RLIMIT_FSIZE, 64 * 1024));  // neither file fits
  give(p, kStripAnswers);
  const int status = finish(p);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(2, WEXITSTATUS(status));
  EXPECT_EQ(errorLine("writing", kTsf, "File too large") + errorLine("writing", kXy, "File too large"), p.errText);
  const std::string alone = reference(kStripAnswers, stripData()).run.out;
  // Every console line up to the summary, and no summary line.
  EXPECT_EQ(alone.substr(0, alone.find("\n\n PROGRAM TERMINATING NORMALLY")), p.outText);
}

// --- 5. FIFOs ---------------------------------------------------------------------------------------

TEST(Hardening, FifoReaderGetsTheSeriesAndAReaderThatLeavesIsABrokenPipe) {
  const Extraction alone = reference(kStripAnswers, stripData());
  for (const bool readAll : {true, false}) {
    SCOPED_TRACE(readAll ? "reader reads everything" : "reader leaves early");
    const std::string folder = folderWithData(stripData());
    ASSERT_EQ(0, mkfifo((folder + "/" + kTsf).c_str(), 0600));
    ProgramRun run;
    std::thread program([&] { run = runProgram(folder, kStripAnswers); });
    const int fifo = open((folder + "/" + kTsf).c_str(), O_RDONLY);  // waits for the program to open it
    ASSERT_GE(fifo, 0);
    std::string series;
    char block[65536];
    for (;;) {
      const ssize_t n = read(fifo, block, readAll ? sizeof block : 100);
      if (n <= 0) break;
      series.append(block, static_cast<size_t>(n));
      if (!readAll) break;
    }
    close(fifo);
    program.join();
    EXPECT_FALSE(run.hung);
    if (readAll) {
      EXPECT_EQ(0, run.exitStatus);
      EXPECT_EQ("", run.err);
      EXPECT_EQ(alone.run.out, run.out);
      EXPECT_TRUE(series == alone.timeSeries) << series.size() << " bytes instead of " << alone.timeSeries.size();
    } else {
      EXPECT_EQ(2, run.exitStatus);
      EXPECT_EQ(errorLine("writing", kTsf, "Broken pipe"), run.err);
    }
  }
}

// --- 6. Non-blocking console streams ------------------------------------------------------------

TEST(Hardening, NonBlockingInputIsWaitedFor) {
  const std::string folder = folderWithData(stripData());
  ProcessSetup setup;
  setup.nonBlockingInput = true;
  Process p = start(folder, setup);
  ASSERT_TRUE(waitForOutput(p, kIntroPause));
  // Only once the program waits for its input (or has ended) does the input come.
  const auto deadline = Clock::now() + kPatience;
  while (processState(p.pid) != 'S' && processState(p.pid) != 'Z' && Clock::now() < deadline) {
    std::this_thread::yield();
  }
  give(p, kStripAnswers);
  const int status = finish(p);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << p.errText;
  EXPECT_EQ("", p.errText);
  EXPECT_EQ(reference(kStripAnswers, stripData()).run.out, p.outText);
}

TEST(Hardening, NonBlockingOutputIsWaitedFor) {
  const std::string folder = folderWithData(stripData());
  constexpr int kPipe = 4096;
  ProcessSetup setup;
  setup.nonBlockingOutput = true;
  setup.outputPipeSize = kPipe;
  Process p = start(folder, setup);
  give(p, kStripAnswers);
  close(p.in);
  p.in = -1;
  // The pipe is left full, so the program's next console line (75 characters) finds no room.
  const auto deadline = Clock::now() + kPatience;
  while (unreadBytes(p.out) <= kPipe - 75 && processState(p.pid) != 'Z' && Clock::now() < deadline) {
    std::this_thread::yield();
  }
  const int status = finish(p);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << p.errText;
  EXPECT_EQ("", p.errText);
  EXPECT_EQ(reference(kStripAnswers, stripData()).run.out, p.outText);
}

// --- 7. Memory exhaustion: the address-space sweep in slow_address_space_test.cc ------------------

// --- 8. Two runs reading one answers file -------------------------------------------------------

TEST(Hardening, RunsSharingASeekableInputEachTakeTheirOwnLines) {
  struct Case {
    const char* what;
    bool withData;
    std::string firstAnswers;
    std::string firstErr;
  };
  const std::vector<Case> cases = {
      {"orderly end", true, kSmallAnswers, ""},
      {"error end", true, "\n45.5abc\n", errorLine("reading", "standard input", "Illegal character in numeric input")},
      {"not-found end", false, "\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = c.withData ? folderWithData(stripData()) : makeProgramFolder();
    const std::string secondAnswers = c.withData ? kStripAnswers : "\n";
    const std::string answersPath = folder + "/answers.txt";
    writeFile(answersPath, c.firstAnswers + secondAnswers + "rest of the file\n");
    const int answers = open(answersPath.c_str(), O_RDONLY);
    ASSERT_GE(answers, 0);
    const std::string program = folder + "/gridsifter";
    ProcessSetup setup;
    setup.arguments = {"/bin/sh", "-c", "\"$0\"; \"$0\"; cat", program};
    setup.inputFd = answers;
    Process p = start(folder, setup);
    close(answers);
    const int status = finish(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string firstOut = c.withData ? runProgram(folderWithData(stripData()), c.firstAnswers).out
                                            : runProgram(makeProgramFolder(), c.firstAnswers).out;
    const std::string secondOut =
        c.withData ? reference(kStripAnswers, stripData()).run.out : runProgram(makeProgramFolder(), "\n").out;
    EXPECT_EQ(firstOut + secondOut + "rest of the file\n", p.outText);
    EXPECT_EQ(c.firstErr, p.errText);
  }
}

// --- 9. Smaller points ------------------------------------------------------------------------------

// More than 2^28 tabs are more than 2^31 columns of one line, scanned column by column before the
// answer to the box confirmation.
TEST(Hardening, ALineOfMoreThanTwoToTheThirtyOneColumnsIsCountedWithoutOverflow) {
  const std::string folder = folderWithData(stripData());
  const std::string tabs(size_t{1} << 20, '\t');
  Process p = start(folder);
  // Some 2^31 characters pass one by one: under the sanitizers that takes longer than a run may.
  std::thread feeder([&] {
    give(p, "\n45.0\n44.0\n11.0\n10.0\n");
    for (int piece = 0; piece <= 256; ++piece) give(p, tabs);
    give(p, "T\n1901\n1902\nT\n");
    close(p.in);
  });
  const bool ended = readWhile(
      p, [] { return false; }, std::chrono::minutes(10));
  feeder.join();
  p.in = -1;
  const int status = finish(p, ended ? kPatience : Clock::duration::zero());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << p.errText;
  EXPECT_EQ("", p.errText);
  EXPECT_EQ(reference(kSmallAnswers, stripData()).run.out, p.outText);
}

TEST(Hardening, ASigbusWhileTheDataFileIsNotReadIsNotReportedAsACutFile) {
  const std::string folder = folderWithData(stripData());
  Process p = start(folder);
  give(p, kStripAnswers);
  // The first record of the time series is written as soon as the data file has been read; the
  // console lines, more than the pipe holds, then keep the program in its output phase.
  const auto deadline = Clock::now() + kPatience;
  std::error_code missing;
  while (fs::file_size(folder + "/" + kTsf, missing) == 0 || missing) {
    ASSERT_LT(Clock::now(), deadline);
    std::this_thread::yield();
  }
  kill(p.pid, SIGBUS);
  [[maybe_unused]] const int status = finish(p);
#ifndef GRIDSIFTER_TEST_ASAN  // AddressSanitizer keeps SIGBUS for its own report
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS) << status;
#endif
  EXPECT_EQ(std::string::npos, p.errText.find("cut short")) << p.errText;
}

}  // namespace
