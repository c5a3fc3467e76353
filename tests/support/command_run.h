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
CommandRun runCommand(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
                      const std::vector<std::string>& environment = {});

// The same, started in the background: the caller waits for it with finishCommand.
struct StartedCommand {
  pid_t pid = -1;
  std::string outPath;  // empty when standard output went elsewhere
  std::string errPath;
};
StartedCommand startCommand(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& folder, const std::vector<std::string>& environment = {});

// Where a started command's standard streams go: kStreamFile (input: /dev/null; output and error:
// files that finishCommand reads), kStreamClosed (not open at all), or a descriptor of the test's to
// hand over (close-on-exec, like every descriptor of the test's, so that the command holds no other).
inline constexpr int kStreamFile = -2;
inline constexpr int kStreamClosed = -1;
struct CommandStreams {
  int in = kStreamFile;
  int out = kStreamFile;
  int err = kStreamFile;
};
StartedCommand startCommandOnStreams(const std::string& program, const std::vector<std::string>& arguments,
                                     const std::string& folder, const CommandStreams& streams,
                                     const std::vector<std::string>& environment = {});
CommandRun finishCommand(const StartedCommand& started);
