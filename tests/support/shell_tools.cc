/*
 * Checks whether a tool can be executed, and runs a shell command, gathering its whole standard
 * output and its exit status.
 */
#include "support/shell_tools.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

bool haveTool(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

ShellRun runShell(const std::string& command) {
  ShellRun result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[1 << 16];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
  const int status = pclose(pipe);
  // A command ended by a signal gives -1, as does a popen that failed.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}
