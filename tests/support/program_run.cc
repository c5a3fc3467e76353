#include "support/program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "support/temp_path.h"

namespace fs = std::filesystem;

namespace {
std::string slurp(int fd) {
  std::string text;
  char block[65536];
  for (;;) {
    const ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(block, static_cast<size_t>(n));
  }
  return text;
}

// The resident set of this process in KiB, from its status file.
long residentKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}
}  // namespace

std::string makeProgramFolder() {
  const fs::path folder = makeTempFolder("program");
  fs::permissions(folder, fs::perms::all);  // reachable for the unprivileged runs as well
  fs::copy_file(GRIDSIFTER_PROGRAM, folder / "gridsifter");
  fs::permissions(folder / "gridsifter", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                             fs::perms::others_read | fs::perms::others_exec);
  return folder.string();
}

namespace {

// Gives the child's stream `fd` the pipe end `pipeEnd`, or what `path` names (ConsoleStreams).
void connectStream(int fd, int pipeEnd, const std::string& path) {
  if (path.empty()) {
    dup2(pipeEnd, fd);
    return;
  }
  close(fd);
  if (path == kClosedStream) return;
  const int opened = open(path.c_str(), fd == 0 ? O_RDONLY : O_WRONLY);
  if (opened < 0) _exit(127);
  if (opened != fd) {
    dup2(opened, fd);
    close(opened);
  }
}

// The measured program is started by the small spawner measure_peak, which reports how it ended and
// its own peak on descriptor 3 (see tools/measure_peak.cc for why not this process's wait4).
constexpr int kReportFd = 3;

// Runs the program with standard input from `input`; see runProgram.
ProgramRun runWithPieces(const std::string& folder, const InputPieces& input, bool dropPrivileges,
                         unsigned creationMask, const ConsoleStreams& streams, bool launched) {
  std::signal(SIGPIPE, SIG_IGN);  // a program that stops reading early must not end the test
  // Runs may be started from several threads at once: the pipes are closed on exec so that no
  // program holds another run's pipes open, and nothing is allocated between the fork and the exec.
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
  const std::string program = folder + "/gridsifter";
  const long testProcessRss = residentKib();
  int report[2] = {-1, -1};
  if (launched && pipe2(report, O_CLOEXEC) != 0) return {};
  const char* const spawner = GRIDSIFTER_MEASURE_PEAK;

  // Until its exec the child only makes system calls on values prepared here, so it can share this
  // process's memory (vfork) instead of copying it, which is slow for a large test process under the
  // sanitizers. Changing the user is left to a copy of its own (fork).
  const pid_t pid = dropPrivileges ? fork() : vfork();
  if (pid == 0) {
    connectStream(0, in[0], streams.input);
    connectStream(1, out[1], streams.output);
    connectStream(2, err[1], streams.error);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1], report[0]}) {
      if (fd >= 0) close(fd);
    }
    umask(static_cast<mode_t>(creationMask));
    if (dropPrivileges && geteuid() == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(127);
    }
    // Started from another folder on purpose: the program must find its own.
    if (chdir("/") != 0) _exit(127);
    if (launched) {
      if (report[1] == kReportFd) {
        fcntl(kReportFd, F_SETFD, 0);
      } else if (dup2(report[1], kReportFd) != kReportFd) {
        _exit(127);
      }
      execl(spawner, spawner, "3", program.c_str(), static_cast<char*>(nullptr));
    } else {
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (launched) close(report[1]);
  ProgramRun run;
  run.testProcessRssKib = testProcessRss;

  // The watchdog kills a program that has not ended in time. The child is only reaped once the
  // watchdog has stood down, so it never signals a process id that has been given to another.
  std::mutex ended;
  std::condition_variable endedSignal;
  bool hasEnded = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(ended);
    if (!endedSignal.wait_for(lock, std::chrono::seconds(kProgramTimeoutSeconds), [&] { return hasEnded; })) {
      run.hung = true;
      kill(pid, SIGKILL);
    }
  });

  std::thread feeder([&] {
    for (;;) {
      const std::string_view piece = input();
      if (piece.empty()) break;
      size_t done = 0;
      while (done < piece.size()) {
        const ssize_t n = write(in[1], piece.data() + done, piece.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      if (done < piece.size()) break;  // the program has closed its standard input
    }
    close(in[1]);
  });
  std::thread errReader([&] { run.err = slurp(err[0]); });
  run.out = slurp(out[0]);
  errReader.join();
  feeder.join();
  close(out[0]);
  close(err[0]);

  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  {
    std::lock_guard<std::mutex> lock(ended);
    hasEnded = true;
  }
  endedSignal.notify_one();
  watchdog.join();

  int status = 0;
  struct rusage usage {};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.peakRssKib = usage.ru_maxrss;
  if (launched) {
    // "STATUS PEAK_KIB\n", or nothing when the spawner itself failed.
    const std::string said = slurp(report[0]);
    close(report[0]);
    int programStatus = 0;
    long peak = 0;
    if (std::sscanf(said.c_str(), "%d %ld", &programStatus, &peak) == 2) {
      status = programStatus;
      run.peakRssKib = peak;
    } else {
      status = W_EXITCODE(127, 0);
    }
  }
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace

// The whole input as one piece.
InputPieces inOnePiece(std::string_view input) {
  return [input, given = false]() mutable -> std::string_view {
    if (given) return {};
    given = true;
    return input;
  };
}

ProgramRun runProgram(const std::string& folder, std::string_view input, bool dropPrivileges, unsigned creationMask) {
  return runWithPieces(folder, inOnePiece(input), dropPrivileges, creationMask, {}, false);
}

ProgramRun runProgramMeasured(const std::string& folder, const InputPieces& input) {
  return runWithPieces(folder, input, false, 022, {}, true);
}

long peakKibOf(const std::vector<std::string>& command) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return -1;
  std::vector<std::string> words{GRIDSIFTER_MEASURE_PEAK, std::to_string(kReportFd)};
  words.insert(words.end(), command.begin(), command.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, report[1], kReportFd);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(report[1]);
  const std::string said = failed == 0 ? slurp(report[0]) : std::string();
  close(report[0]);
  if (failed == 0) waitpid(pid, nullptr, 0);
  int status = 0;
  long peak = -1;
  return std::sscanf(said.c_str(), "%d %ld", &status, &peak) == 2 ? peak : -1;
}

ProgramRun runProgramOnStreams(const std::string& folder, std::string_view input, const ConsoleStreams& streams) {
  return runWithPieces(folder, inOnePiece(input), false, 022, streams, false);
}
