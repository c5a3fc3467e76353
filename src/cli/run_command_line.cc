#include "cli/run_command_line.h"

#include <string>

#include "cli/command_line.h"
#include "run/extract_run.h"
#include "text/buffered_writer.h"
#include "text/shown_text.h"

namespace {

// Usage and errors must reach the user; a closed stream is the one failure with nowhere to report.
int print(int fd, std::string_view text, int status) {
  BufferedWriter stream;
  attachWriter(stream, fd, "", text.size() + 1);
  append(stream, text);
  return flush(stream) ? status : 2;
}

int runCommand(int argc, const char* const* argv) {
  Command command;
  std::string error;
  // A mistake may quote what was given: it reaches the terminal without a control character.
  if (!parseCommandLine(argc, argv, command, error)) return print(2, withControlsEscaped(error), 1);
  switch (command.kind) {
    case CommandKind::Help:
      return print(1, usageText(), 0);
    case CommandKind::ExtractHelp:
      return print(1, extractUsageText(), 0);
    case CommandKind::Version:
      return print(1, versionText(), 0);
    case CommandKind::Extract:
      return runExtract(command.options);
    case CommandKind::Interactive:
      break;
  }
  return print(2, "gridsifter: nothing to do\n", 1);
}

}  // namespace

int runCommandLine(int argc, const char* const* argv) {
  // The extract command ends its own way however it fails, its regions files read included.
  if (argc > 1 && std::string_view(argv[1]) == "extract") {
    return withExtractEnding([&] { return runCommand(argc, argv); });
  }
  return runCommand(argc, argv);
}
