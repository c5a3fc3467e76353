/*
 * Ends an interactive run: in order with status 0, or in the I/O error end with status 2, which
 * reports one line on descriptor 2 and closes the files attached at start-up. Both ends close the
 * data file first, then both output files, then give back unread console input. pauseForReturn
 * waits for one console line between dialog steps.
 */
#include "dialog/run_ending.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "dialog/run_state.h"

namespace {
RunFiles* attachedFiles = nullptr;
bool ending = false;

// One report line, put together without allocating: the error end also reports a failed allocation.
void report(std::string_view operation, std::string_view target, std::string_view reason) {
  char line[1024];
  size_t used = 0;
  for (const std::string_view piece : {std::string_view("gridsifter: I/O error while "), operation,
                                       std::string_view(" "), target, std::string_view(": "), reason}) {
    // Each piece is cut to what still fits, keeping one byte for the newline; with 1020 bytes
    // used, only 3 more are copied and the newline lands at index 1023.
    const size_t length = std::min(piece.size(), sizeof line - 1 - used);
    std::memcpy(line + used, piece.data(), length);
    used += length;
  }
  line[used++] = '\n';
  [[maybe_unused]] const ssize_t ignored = write(2, line, used);
}

// Writes out what `file` still holds and closes it. A write that fails now is reported as well, since
// nothing else would tell that the file lacks its end; the failure being reported is not told twice.
void closeReporting(BufferedWriter& file) {
  const bool reported = failed(file);
  if (!closeWriter(file) && !reported) report(file.failedOperation, file.name, file.reason);
}

}  // namespace

void attachRunFiles(RunFiles* files) { attachedFiles = files; }

void ioErrorEnd(std::string_view operation, std::string_view target, std::string_view reason) {
  // Any call that reaches here while the error end is already closing files goes straight to the
  // exit, so nothing is reported or closed twice.
  if (!ending) {
    ending = true;
    report(operation, target, reason);
    if (attachedFiles != nullptr) {
      if (attachedFiles->dataFd >= 0) close(attachedFiles->dataFd);
      attachedFiles->dataFd = -1;
      closeReporting(attachedFiles->timeSeries);
      closeReporting(attachedFiles->cellList);
      giveBackUnreadInput(attachedFiles->console);
    }
  }
  std::exit(2);
}

void ioErrorEndErrno(std::string_view operation, std::string_view target, int errorNumber) {
  ioErrorEnd(operation, target, std::strerror(errorNumber));
}

void ioErrorEndFor(const BufferedWriter& writer) {
  ioErrorEnd(writer.failedOperation != nullptr ? writer.failedOperation : "writing", writer.name, writer.reason);
}

void show(Console& console, const Format& format, std::initializer_list<FormatValue> values) {
  if (!writeFormatted(console, format, values)) ioErrorEndFor(console.out);
}

void checkWriter(const BufferedWriter& writer) {
  if (failed(writer)) ioErrorEndFor(writer);
}

void closeDataFile(RunFiles& files) {
  if (files.dataFd < 0) return;
  const int fd = files.dataFd;
  // Cleared before the close, so when these are the attached files, the error end that a failed
  // close enters does not close the descriptor a second time.
  files.dataFd = -1;
  if (close(fd) != 0) ioErrorEndErrno("closing", "the data file", errno);
}

void stopRun(RunState& state) {
  RunFiles& files = state.files;
  if (!flushConsole(files.console)) ioErrorEndFor(files.console.out);
  closeDataFile(files);
  if (!closeWriter(files.timeSeries)) ioErrorEndFor(files.timeSeries);
  if (!closeWriter(files.cellList)) ioErrorEndFor(files.cellList);
  giveBackUnreadInput(files.console);
  std::exit(0);
}

bool pauseForReturn(RunState& state, std::string_view text) {
  Console& console = state.files.console;
  show(console, "(1x,a)"_fmt, {text});
  char ignored[1];
  // A buffer of length 0 takes nothing from the line; a negative result means no line was read,
  // and inError below tells a read failure from the end of input.
  const bool line = readLine(console, ignored, 0) >= 0;
  if (console.inError != 0) ioErrorEndErrno("reading", "standard input", console.inError);
  return line;
}
