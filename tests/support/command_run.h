// Running the program with arguments, as a script would: from a given folder, no standard input.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct CommandRun {
  std::string out;
  std::string err;
  int exitStatus = -1;  // -1 when the process did not exit normally
  bool hung = false;
};

// Runs `program` with `arguments` in `folder` and waits for it (killed after 60 s); `environment`
// adds NAME=VALUE settings to the test's own.
CommandRun runCommand(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& folder, const std::vector<std::string>& environment = {});

// The same, started in the background: the caller waits for it with finishCommand.
struct StartedCommand {
  pid_t pid = -1;
  std::string outPath;
  std::string errPath;
};
StartedCommand startCommand(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& folder, const std::vector<std::string>& environment = {});
CommandRun finishCommand(const StartedCommand& started);
