/*
 * start forks the program with its console streams on pipes and returns a Process; readWhile,
 * waitForOutput and give work on it, appending output to outText and errText and setting each
 * closed descriptor to -1. finish closes input, drains both streams and reaps the child, so it
 * comes last, while processState and unreadBytes look at a running program from outside.
 */
#include "support/watched_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

ProcessSetup limited(int resource, rlim_t limit) {
  ProcessSetup setup;
  setup.limitResource = resource;
  setup.limit = limit;
  return setup;
}

Process start(const std::string& folder, const ProcessSetup& setup) {
  // With SIGPIPE ignored, a write to a program that has closed its input fails with an error
  // instead of killing the test process.
  signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  // O_CLOEXEC keeps the test's own pipe ends out of the program; dup2 onto 0, 1 and 2 clears the
  // flag on the copies the program uses.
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
      // Status 126 tells a limit that could not be set apart from 127, a failed chdir or exec.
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

bool readWhile(Process& p, const std::function<bool()>& done, Clock::duration patience) {
  const auto deadline = Clock::now() + patience;
  while (!done()) {
    struct pollfd fds[2] = {{p.out, POLLIN, 0}, {p.err, POLLIN, 0}};
    // Both streams closed means the program can write nothing more, which counts as done rather
    // than as a timeout.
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
    // A failed write, such as EPIPE once the program has closed its input, ends giving, and the
    // rest of `input` is dropped.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

int finish(Process& p, Clock::duration patience) {
  if (p.in >= 0) close(p.in);
  p.in = -1;
  const bool ended = readWhile(
      p, [] { return false; }, patience);
  if (!ended) kill(p.pid, SIGKILL);
  int status = 0;
  while (waitpid(p.pid, &status, 0) < 0 && errno == EINTR) {
  }
  for (int fd : {p.out, p.err}) {
    if (fd >= 0) close(fd);
  }
  return ended ? status : -1;
}

char processState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t name = line.rfind(')');
  // The state letter is read after the last ')', because the command name in parentheses may
  // itself hold ')' or blanks; 'X' marks a stat that could not be read.
  return name == std::string::npos || name + 2 >= line.size() ? 'X' : line[name + 2];
}

int unreadBytes(int fd) {
  int count = 0;
  ioctl(fd, FIONREAD, &count);
  return count;
}
