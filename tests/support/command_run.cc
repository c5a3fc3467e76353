/*
 * Starts a program in a forked child and collects what it leaves. startCommandOnStreams builds the
 * argument vector before the fork. The child then places standard input, output and error as
 * CommandStreams asks, changes to the folder, adds the NAME=VALUE settings and calls execv. Any
 * failed step ends the child with status 127. finishCommand polls the child against a deadline,
 * kills it if it overruns, then reads and deletes any output files. runCommand is startCommand
 * followed at once by finishCommand.
 */
#include "support/command_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <utility>

#include "support/file_contents.h"
#include "support/temp_path.h"

namespace fs = std::filesystem;

namespace {

// Puts `fd` at `target` in the child: a descriptor of the test's, or /dev/null or an output file.
bool placeStream(int fd, int target, const std::string& path) {
  if (fd == kStreamClosed) return true;  // closed once every other stream is in place
  // A descriptor of the test's is used as given; otherwise input opens /dev/null and output or
  // error opens the file at `path`, truncated. A failed open gives -1, which makes the caller exit
  // with 127.
  const int from = fd >= 0       ? fd
                   : target == 0 ? open("/dev/null", O_RDONLY | O_CLOEXEC)
                                 : open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // The opened descriptor is close-on-exec, but its copy at `target` does not carry that flag, so
  // only the copy reaches the program.
  return from >= 0 && dup2(from, target) == target;
}

}  // namespace

StartedCommand startCommandOnStreams(const std::string& program, const std::vector<std::string>& arguments,
                                     const std::string& folder, const CommandStreams& streams,
                                     const std::vector<std::string>& environment) {
  StartedCommand started;
  // Paths are chosen before the fork so that both the child, which opens them, and finishCommand,
  // which reads them, know them.
  if (streams.out == kStreamFile) started.outPath = tempPath("command.out");
  if (streams.err == kStreamFile) started.errPath = tempPath("command.err");
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of `words`, so `words` must stay alive and unchanged until execv.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (!placeStream(streams.in, 0, "") || !placeStream(streams.out, 1, started.outPath) ||
        !placeStream(streams.err, 2, started.errPath)) {
      // _exit rather than exit, so that the forked copy of the test runs no exit handlers and
      // flushes no buffers it shares with the parent.
      _exit(127);
    }
    // Closing only after all three are placed keeps an earlier close from freeing descriptor 0, 1
    // or 2, where a later open could land.
    if (streams.in == kStreamClosed) close(0);
    if (streams.out == kStreamClosed) close(1);
    if (streams.err == kStreamClosed) close(2);
    if (chdir(folder.c_str()) != 0) _exit(127);
    for (const std::string& setting : environment) {
      const size_t equals = setting.find('=');
      setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
    }
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  started.pid = pid;
  return started;
}

StartedCommand startCommand(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& folder, const std::vector<std::string>& environment) {
  return startCommandOnStreams(program, arguments, folder, CommandStreams{}, environment);
}

CommandRun finishCommand(const StartedCommand& started) {
  CommandRun run;
  int status = 0;
  // The child is polled every 5 ms for up to 60 seconds instead of being waited on with a blocking
  // wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    const pid_t done = waitpid(started.pid, &status, WNOHANG);
    if (done == started.pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      run.hung = true;
      kill(started.pid, SIGKILL);
      // After SIGKILL the blocking wait reaps the child, so no zombie is left and `status`
      // describes the kill.
      waitpid(started.pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A killed or signalled child gives -1; exit(3) gives 3.
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Each pair ties a file path to the string it fills; an empty path means that stream was not a
  // file, and the string stays "".
  for (const auto& [path, text] : {std::pair{&started.outPath, &run.out}, std::pair{&started.errPath, &run.err}}) {
    if (path->empty()) continue;
    *text = readFile(*path);
    fs::remove(*path);
  }
  return run;
}

CommandRun runCommand(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
                      const std::vector<std::string>& environment) {
  return finishCommand(startCommand(program, arguments, folder, environment));
}
