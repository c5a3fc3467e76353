#include "support/program_run.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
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

// The program's peak memory is measured by the system for the process that runs it, and Linux
// counts in it what the process held between its fork and its exec: a copy of the test process. So
// the program is started by a fresh copy of this test program (small: it does nothing else), which
// reports how the program ended and its peak through descriptor 3. This runs before anything else
// in that copy, when the variable below names the program.
constexpr const char* kLauncherVariable = "GRIDSIFTER_TEST_LAUNCH";
constexpr int kReportFd = 3;

struct LaunchReport {
  int status;
  long peakRssKib;
};

struct Launcher {
  Launcher() {
    const char* const program = std::getenv(kLauncherVariable);
    if (program == nullptr) return;
    const pid_t launcher = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
      // The program goes with its launcher, so a hung run killed by the test is gone.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != launcher) _exit(127);
      close(kReportFd);
      unsetenv(kLauncherVariable);
      execl(program, program, static_cast<char*>(nullptr));
      _exit(127);
    }
    LaunchReport report{};
    struct rusage usage {};
    while (wait4(pid, &report.status, 0, &usage) < 0 && errno == EINTR) {
    }
    report.peakRssKib = usage.ru_maxrss;
    [[maybe_unused]] const ssize_t written = write(kReportFd, &report, sizeof report);
    _exit(0);
  }
} launcher;

std::string thisProgram() {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  path.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return path;
}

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
  const std::string self = thisProgram();
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) environment.emplace_back(*variable);
  environment.push_back(std::string(kLauncherVariable) + "=" + program);
  std::vector<char*> environmentPointers;
  for (std::string& variable : environment) environmentPointers.push_back(variable.data());
  environmentPointers.push_back(nullptr);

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
      execle(self.c_str(), self.c_str(), static_cast<char*>(nullptr), environmentPointers.data());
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
    LaunchReport launch{};
    if (read(report[0], &launch, sizeof launch) == static_cast<ssize_t>(sizeof launch)) {
      status = launch.status;
      run.peakRssKib = launch.peakRssKib;
    }
    close(report[0]);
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

ProgramRun runProgram(const std::string& folder, std::string_view input, bool dropPrivileges,
                      unsigned creationMask) {
  return runWithPieces(folder, inOnePiece(input), dropPrivileges, creationMask, {}, false);
}

ProgramRun runProgramMeasured(const std::string& folder, const InputPieces& input) {
  return runWithPieces(folder, input, false, 022, {}, true);
}

ProgramRun runProgramOnStreams(const std::string& folder, std::string_view input, const ConsoleStreams& streams) {
  return runWithPieces(folder, inOnePiece(input), false, 022, streams, false);
}
