// A program started with its console streams on pipes the test holds, for runs the test has to
// watch or steer while they go on: input given piece by piece, output waited for, resource limits,
// non-blocking streams. Waits are on the program's output or state, never on time.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/program_run.h"

struct Process {
  pid_t pid = -1;
  int in = -1, out = -1, err = -1;  // the test's ends of the pipes; -1 once closed
  std::string outText, errText;     // what the program has written so far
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

// A setup with `resource` (RLIMIT_...) limited to `limit`, soft and hard.
ProcessSetup limited(int resource, rlim_t limit);

// Starts the program copy of `folder` (or setup.arguments) in `folder`.
Process start(const std::string& folder, const ProcessSetup& setup = ProcessSetup());

using Clock = std::chrono::steady_clock;
inline const Clock::duration kPatience = std::chrono::seconds(kProgramTimeoutSeconds);

// Reads what the program writes until `done` holds or both streams end; false when it took too long.
bool readWhile(Process& p, const std::function<bool()>& done, Clock::duration patience = kPatience);

// Reads until standard output holds `text`; false when it did not come in time.
bool waitForOutput(Process& p, const std::string& text);

// Writes `input` to standard input, as far as the program takes it.
void give(Process& p, const std::string& input);

// Closes standard input, reads both streams to their end and reaps the program (killed when it
// does not end in time). The wait status, or -1 for a program that hung.
int finish(Process& p, Clock::duration patience = kPatience);

// The state letter of a running program (/proc/PID/stat): 'S' while it sleeps in a system call.
char processState(pid_t pid);

// The bytes waiting in a pipe.
int unreadBytes(int fd);
