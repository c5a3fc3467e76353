#include "cli/run_command_line.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "cli/command_line.h"
#include "cli/extract_command.h"
#include "driver/failure_reports.h"

namespace {

// Usage and errors must reach the user; a closed stream is the one failure with nowhere to report.
int print(int fd, std::string_view text, int status) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 2;
    done += static_cast<size_t>(n);
  }
  return status;
}

}  // namespace

int runCommandLine(RunState& state, int argc, const char* const* argv) {
  prepareFailureReports();
  Command command;
  std::string error;
  if (!parseCommandLine(argc, argv, command, error)) return print(2, error, 1);
  switch (command.kind) {
    case CommandKind::Help: return print(1, usageText(), 0);
    case CommandKind::ExtractHelp: return print(1, extractUsageText(), 0);
    case CommandKind::Version: return print(1, versionText(), 0);
    case CommandKind::Extract: return runExtract(state, command.options);
    case CommandKind::Interactive: break;
  }
  return print(2, "gridsifter: nothing to do\n", 1);
}
