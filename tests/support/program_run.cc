#include "support/program_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <csignal>

namespace fs = std::filesystem;

namespace {
std::string slurp(int fd) {
  std::string text;
  char block[65536];
  for (;;) {
    const ssize_t n = read(fd, block, sizeof block);
    if (n <= 0) break;
    text.append(block, static_cast<size_t>(n));
  }
  return text;
}
}  // namespace

std::string makeProgramFolder() {
  static std::atomic<int> counter{0};
  const char* base = std::getenv("TEST_TMPDIR");
  fs::path folder = fs::path(base ? base : fs::temp_directory_path().string()) /
                    ("gridsifter-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::all);  // reachable for the unprivileged runs as well
  fs::copy_file(GRIDSIFTER_PROGRAM, folder / "gridsifter");
  fs::permissions(folder / "gridsifter", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                             fs::perms::others_read | fs::perms::others_exec);
  return folder.string();
}

ProgramRun runProgram(const std::string& folder, std::string_view input, bool dropPrivileges,
                      unsigned creationMask) {
  std::signal(SIGPIPE, SIG_IGN);  // a program that stops reading early must not end the test
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    umask(static_cast<mode_t>(creationMask));
    if (dropPrivileges && geteuid() == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(127);
    }
    const std::string program = folder + "/gridsifter";
    // Started from another folder on purpose: the program must find its own.
    if (chdir("/") != 0) _exit(127);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  std::thread feeder([&] {
    size_t done = 0;
    while (done < input.size()) {
      const ssize_t n = write(in[1], input.data() + done, input.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(in[1]);
  });
  ProgramRun run;
  std::thread errReader([&] { run.err = slurp(err[0]); });
  run.out = slurp(out[0]);
  errReader.join();
  feeder.join();
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void writeFile(const std::string& path, std::string_view content) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
}

bool fileExists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}
