// The system's tools that tests check the program's files with, run through the shell. A test whose
// tool is missing says so and skips.
#pragma once

#include <string>

// Debian's own Python: the one on PATH may be another, without the modules the tests use.
inline constexpr const char* kPython = "/usr/bin/python3";

// Whether the program at `path` is there to be run.
bool haveTool(const std::string& path);

// Standard output of a shell command, and its exit status (-1 when it did not exit normally).
struct ShellRun {
  std::string out;
  int status = -1;
};
ShellRun runShell(const std::string& command);
