// The program in an unkind environment: concurrent runs, links to the data file, size and memory
// limits, FIFOs, non-blocking console streams, an answers file shared by two runs, stray signals.
// Waits are on the program's output or state, never on time.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/data_fixture.h"
#include "support/console_texts.h"
#include "support/file_contents.h"
#include "support/program_run.h"

#if defined(__SANITIZE_ADDRESS__)
#define GRIDSIFTER_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GRIDSIFTER_TEST_ASAN 1
#endif
#endif

namespace {

namespace fs = std::filesystem;

const std::string kTsf(kTimeSeriesFileName);
const std::string kXy(kCellListFileName);
const std::string kData(kDataFileName);

// Two rows of 720 land cells (44.75 and 44.25 north) over two years: 1440 cells, about 410 KB of
// time series and 108 KB of console lines, more than a pipe holds.
const std::string kStripAnswers = "\n45.0\n44.0\n180.0\n-180.0\nT\n1901\n1902\nT\n";
const std::string kSmallAnswers = "\n45.0\n44.0\n11.0\n10.0\nT\n1901\n1902\nT\n";
const std::string kIntroPrompt = "  HIT RETURN to continue\n";

const std::string& stripData() {
  static const std::string data = makeDataText(2, [](int year, int month, int row) {
    if (row != 91 && row != 92) return std::string();
    return fieldsRecord(720, [&](int column) { return static_cast<float>((column + year + month) % 40) / 10.0f; });
  });
  return data;
}

std::string folderWithData(const std::string& data = stripData()) {
  const std::string folder = makeProgramFolder();
  writeFile(folder + "/" + kData, data);
  return folder;
}

// What an ordinary run in a folder of its own gives: console, time series, cell list.
struct Reference {
  ProgramRun run;
  std::string timeSeries;
  std::string cellList;
};
Reference reference(const std::string& answers, const std::string& data = stripData()) {
  const std::string folder = folderWithData(data);
  Reference r;
  r.run = runProgram(folder, answers);
  EXPECT_EQ(0, r.run.exitStatus) << r.run.err;
  r.timeSeries = readFile(folder + "/" + kTsf);
  r.cellList = readFile(folder + "/" + kXy);
  return r;
}

std::string errorLine(const std::string& operation, const std::string& target, const std::string& reason) {
  return "gridsifter: I/O error while " + operation + " " + target + ": " + reason + "\n";
}

// A program started with its console streams on pipes this test holds, for runs the test has to
// watch or steer while they go on.
struct Process {
  pid_t pid = -1;
  int in = -1, out = -1, err = -1;
  std::string outText, errText;
};

struct ProcessSetup {
  std::vector<std::string> arguments;  // empty: the program alone
  int inputFd = -1;                    // a file for standard input instead of the pipe
  bool nonBlockingInput = false;
  bool nonBlockingOutput = false;
  int outputPipeSize = 0;
  int limitResource = -1;  // a resource limit set in the child before the exec
  rlim_t limit = 0;
};

ProcessSetup limited(int resource, rlim_t limit) {
  ProcessSetup setup;
  setup.limitResource = resource;
  setup.limit = limit;
  return setup;
}

Process start(const std::string& folder, const ProcessSetup& setup = ProcessSetup()) {
  signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  EXPECT_EQ(0, pipe2(in, O_CLOEXEC));
  EXPECT_EQ(0, pipe2(out, O_CLOEXEC));
  EXPECT_EQ(0, pipe2(err, O_CLOEXEC));
  if (setup.outputPipeSize > 0) fcntl(out[1], F_SETPIPE_SZ, setup.outputPipeSize);
  // The flag belongs to the open pipe, so the program inherits it as a parent would leave it.
  if (setup.nonBlockingInput) fcntl(in[0], F_SETFL, fcntl(in[0], F_GETFL) | O_NONBLOCK);
  if (setup.nonBlockingOutput) fcntl(out[1], F_SETFL, fcntl(out[1], F_GETFL) | O_NONBLOCK);
  const std::string program = folder + "/gridsifter";
  std::vector<std::string> arguments = setup.arguments.empty() ? std::vector<std::string>{program} : setup.arguments;
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  Process p;
  p.pid = fork();
  if (p.pid == 0) {
    dup2(setup.inputFd >= 0 ? setup.inputFd : in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    if (setup.limitResource >= 0) {
      const struct rlimit limit = {setup.limit, setup.limit};
      if (setrlimit(setup.limitResource, &limit) != 0) _exit(126);
    }
    if (chdir(folder.c_str()) != 0) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  p.in = in[1];
  p.out = out[0];
  p.err = err[0];
  return p;
}

using Clock = std::chrono::steady_clock;
const auto kPatience = std::chrono::seconds(kProgramTimeoutSeconds);

// Reads what the program writes until `done` holds or both streams end; false when it took too long.
bool readWhile(Process& p, const std::function<bool()>& done, Clock::duration patience = kPatience) {
  const auto deadline = Clock::now() + patience;
  while (!done()) {
    struct pollfd fds[2] = {{p.out, POLLIN, 0}, {p.err, POLLIN, 0}};
    const int open = (p.out >= 0) + (p.err >= 0);
    if (open == 0) return true;
    if (Clock::now() > deadline) return false;
    if (poll(fds, 2, 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      int& fd = i == 0 ? p.out : p.err;
      if (fd < 0 || fds[i].revents == 0) continue;
      char block[65536];
      const ssize_t n = read(fd, block, sizeof block);
      if (n > 0) {
        (i == 0 ? p.outText : p.errText).append(block, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fd);
        fd = -1;
      }
    }
  }
  return true;
}

bool waitForOutput(Process& p, const std::string& text) {
  return readWhile(p, [&] { return p.outText.find(text) != std::string::npos; });
}

void give(Process& p, const std::string& input) {
  if (p.in < 0) return;
  size_t done = 0;
  while (done < input.size()) {
    const ssize_t n = write(p.in, input.data() + done, input.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

// Closes standard input, reads both streams to their end and reaps the program (killed when it
// does not end in time). The wait status, or -1 for a program that hung.
int finish(Process& p, Clock::duration patience = kPatience) {
  if (p.in >= 0) close(p.in);
  p.in = -1;
  const bool ended = readWhile(p, [] { return false; }, patience);
  if (!ended) kill(p.pid, SIGKILL);
  int status = 0;
  while (waitpid(p.pid, &status, 0) < 0 && errno == EINTR) {
  }
  for (int fd : {p.out, p.err}) {
    if (fd >= 0) close(fd);
  }
  return ended ? status : -1;
}

// The state letter of a running program (/proc/PID/stat): 'S' while it sleeps in a system call.
char processState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t name = line.rfind(')');
  return name == std::string::npos || name + 2 >= line.size() ? 'X' : line[name + 2];
}

int unreadBytes(int fd) {
  int count = 0;
  ioctl(fd, FIONREAD, &count);
  return count;
}

// --- 1. Two runs at once --------------------------------------------------------------------------

TEST(Hardening, SecondRunAtTheSameTimeIsRefusedAndTouchesNothing) {
  const std::string folder = folderWithData();
  writeFile(folder + "/" + kTsf, "earlier series\n");
  writeFile(folder + "/" + kXy, "earlier list\n");
  Process first = start(folder);
  ASSERT_TRUE(waitForOutput(first, kIntroPrompt));  // the first run holds its files from here on

  const ProgramRun second = runProgram(folder, kStripAnswers);
  EXPECT_EQ(2, second.exitStatus);
  EXPECT_EQ(std::string(kBanner), second.out);
  EXPECT_EQ(errorLine("opening", kTsf, "another run is using it"), second.err);
  EXPECT_EQ("earlier series\n", readFile(folder + "/" + kTsf));
  EXPECT_EQ("earlier list\n", readFile(folder + "/" + kXy));

  give(first, kStripAnswers);
  const int status = finish(first);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << first.errText;
  const Reference alone = reference(kStripAnswers);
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
      {"series hard link to the data file", [](auto& f, auto&) { fs::create_hard_link(f + "/" + kData, f + "/" + kTsf); },
       errorLine("opening", kTsf, sameAsData)},
      {"series symbolic link to the data file", [](auto& f, auto&) { fs::create_symlink(kData, f + "/" + kTsf); },
       errorLine("opening", kTsf, sameAsData)},
      {"list hard link to the data file", [](auto& f, auto&) { fs::create_hard_link(f + "/" + kData, f + "/" + kXy); },
       errorLine("opening", kXy, sameAsData)},
      {"list symbolic link to the data file", [](auto& f, auto&) { fs::create_symlink(f + "/" + kData, f + "/" + kXy); },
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
  const Reference alone = reference(kSmallAnswers);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = folderWithData();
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
  const std::string folder = folderWithData();
  constexpr rlim_t kLimit = 200 * 1024;  // the cell list (95 KB) fits, the time series (410 KB) does not
  Process p = start(folder, limited(RLIMIT_FSIZE, kLimit));
  give(p, kStripAnswers);
  const int status = finish(p);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(2, WEXITSTATUS(status));
  EXPECT_EQ(errorLine("writing", kTsf, "File too large"), p.errText);
  EXPECT_EQ(std::string::npos, p.outText.find("PROGRAM TERMINATING NORMALLY"));
  EXPECT_EQ(kLimit, fs::file_size(folder + "/" + kTsf));
  EXPECT_EQ(reference(kStripAnswers).cellList, readFile(folder + "/" + kXy));
}

TEST(Hardening, NoSummaryBeforeBothFilesAreWrittenAndEveryFailedFileIsReported) {
  const std::string folder = folderWithData();
  Process p = start(folder, limited(RLIMIT_FSIZE, 64 * 1024));  // neither file fits
  give(p, kStripAnswers);
  const int status = finish(p);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(2, WEXITSTATUS(status));
  EXPECT_EQ(errorLine("writing", kTsf, "File too large") + errorLine("writing", kXy, "File too large"), p.errText);
  const std::string alone = reference(kStripAnswers).run.out;
  // Every console line up to the summary, and no summary line.
  EXPECT_EQ(alone.substr(0, alone.find("\n\n PROGRAM TERMINATING NORMALLY")), p.outText);
}

// --- 5. FIFOs ---------------------------------------------------------------------------------------

TEST(Hardening, FifoReaderGetsTheSeriesAndAReaderThatLeavesIsABrokenPipe) {
  const Reference alone = reference(kStripAnswers);
  for (const bool readAll : {true, false}) {
    SCOPED_TRACE(readAll ? "reader reads everything" : "reader leaves early");
    const std::string folder = folderWithData();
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
  const std::string folder = folderWithData();
  ProcessSetup setup;
  setup.nonBlockingInput = true;
  Process p = start(folder, setup);
  ASSERT_TRUE(waitForOutput(p, kIntroPrompt));
  // Only once the program waits for its input (or has ended) does the input come.
  const auto deadline = Clock::now() + kPatience;
  while (processState(p.pid) != 'S' && processState(p.pid) != 'Z' && Clock::now() < deadline) {
    std::this_thread::yield();
  }
  give(p, kStripAnswers);
  const int status = finish(p);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << p.errText;
  EXPECT_EQ("", p.errText);
  EXPECT_EQ(reference(kStripAnswers).run.out, p.outText);
}

TEST(Hardening, NonBlockingOutputIsWaitedFor) {
  const std::string folder = folderWithData();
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
  EXPECT_EQ(reference(kStripAnswers).run.out, p.outText);
}

// --- 7. Memory exhaustion ------------------------------------------------------------------------

TEST(Hardening, EveryAddressSpaceLimitEndsInAnOrdinaryEndOrTheAllocatingErrorEnd) {
#ifdef GRIDSIFTER_TEST_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: a ulimit -v sweep cannot run under it";
#else
  // The whole globe, an eighth of it land, so that the reader's tables are large.
  const std::string globe = makeDataText(1, [](int, int, int row) {
    return row % 8 == 0 ? fieldsRecord(720, [](int column) { return static_cast<float>(column % 7); }) : std::string();
  });
  const std::string answers = "\n90.0\n-90.0\n180.0\n-180.0\nT\n1901\n1901\nT\n";
  const Reference alone = reference(answers, globe);
  const std::string folder = folderWithData(globe);
  int completed = 0, refused = 0;
  // From the least the program needs to start (its few shared libraries; the netCDF library is only
  // loaded by runs that read or write netCDF) to well above the most a run needs, in steps of half a
  // megabyte (which end a run takes is not monotonic in the limit).
  for (rlim_t limit = rlim_t{8} << 20; limit <= rlim_t{112} << 20; limit += rlim_t{512} << 10) {
    {
      SCOPED_TRACE("limit " + std::to_string(limit >> 10) + " KiB");
      fs::remove(folder + "/" + kTsf);
      fs::remove(folder + "/" + kXy);
      Process p = start(folder, limited(RLIMIT_AS, limit));
      give(p, answers);
      const int status = finish(p);
      ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0)
                                     << "\n" << p.errText;
      if (WEXITSTATUS(status) == 0) {
        ++completed;
        EXPECT_EQ(alone.run.out, p.outText);
        EXPECT_EQ("", p.errText);
        EXPECT_EQ(alone.timeSeries, readFile(folder + "/" + kTsf));
      } else {
        ++refused;
        EXPECT_EQ(2, WEXITSTATUS(status));
        EXPECT_EQ(0u, p.errText.rfind("gridsifter: I/O error while allocating ", 0)) << p.errText;
        EXPECT_EQ(1, std::count(p.errText.begin(), p.errText.end(), '\n')) << p.errText;
        EXPECT_EQ(std::string::npos, p.outText.find("PROGRAM TERMINATING NORMALLY"));
      }
    }
  }
  EXPECT_GT(completed, 0);
  EXPECT_GT(refused, 0);
#endif
}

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
    const std::string folder = c.withData ? folderWithData() : makeProgramFolder();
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
    const std::string firstOut = c.withData ? runProgram(folderWithData(), c.firstAnswers).out
                                            : runProgram(makeProgramFolder(), c.firstAnswers).out;
    const std::string secondOut = c.withData ? reference(kStripAnswers).run.out
                                             : runProgram(makeProgramFolder(), "\n").out;
    EXPECT_EQ(firstOut + secondOut + "rest of the file\n", p.outText);
    EXPECT_EQ(c.firstErr, p.errText);
  }
}

// --- 9. Smaller points ------------------------------------------------------------------------------

// More than 2^28 tabs are more than 2^31 columns of one line, scanned column by column before the
// answer to the box confirmation.
TEST(Hardening, ALineOfMoreThanTwoToTheThirtyOneColumnsIsCountedWithoutOverflow) {
  const std::string folder = folderWithData();
  const std::string tabs(size_t{1} << 20, '\t');
  Process p = start(folder);
  // Some 2^31 characters pass one by one: under the sanitizers that takes longer than a run may.
  std::thread feeder([&] {
    give(p, "\n45.0\n44.0\n11.0\n10.0\n");
    for (int piece = 0; piece <= 256; ++piece) give(p, tabs);
    give(p, "T\n1901\n1902\nT\n");
    close(p.in);
  });
  const bool ended = readWhile(p, [] { return false; }, std::chrono::minutes(10));
  feeder.join();
  p.in = -1;
  const int status = finish(p, ended ? kPatience : Clock::duration::zero());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << p.errText;
  EXPECT_EQ("", p.errText);
  EXPECT_EQ(reference(kSmallAnswers).run.out, p.outText);
}

TEST(Hardening, ASigbusWhileTheDataFileIsNotReadIsNotReportedAsACutFile) {
  const std::string folder = folderWithData();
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
