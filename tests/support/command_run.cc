#include "support/command_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <thread>

#include "support/file_contents.h"
#include "support/temp_path.h"

namespace fs = std::filesystem;

StartedCommand startCommand(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& folder, const std::vector<std::string>& environment) {
  StartedCommand started;
  started.outPath = tempPath("command.out");
  started.errPath = tempPath("command.err");
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(started.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(started.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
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

CommandRun finishCommand(const StartedCommand& started) {
  CommandRun run;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    const pid_t done = waitpid(started.pid, &status, WNOHANG);
    if (done == started.pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      run.hung = true;
      kill(started.pid, SIGKILL);
      waitpid(started.pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = readFile(started.outPath);
  run.err = readFile(started.errPath);
  fs::remove(started.outPath);
  fs::remove(started.errPath);
  return run;
}

CommandRun runCommand(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& folder, const std::vector<std::string>& environment) {
  return finishCommand(startCommand(program, arguments, folder, environment));
}
