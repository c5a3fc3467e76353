/*
 * Keeps the run's open files and an optional cleanup hook, both set once at start-up, and ends the
 * process on an I/O failure. ioErrorEnd reports on descriptor 2, closes the data file, writes out
 * and closes both output files, gives back unread console input, runs the cleanup and exits with
 * status 2. closeDataFile and closeAllFiles are the orderly path; their failures lead into
 * ioErrorEnd.
 */
#include "text/io_error.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "text/close_quietly.h"

namespace {
RunFiles* attachedFiles = nullptr;
void (*cleanupOnErrorEnd)() = nullptr;
// Set by the first error end, so a second call made while it is still closing files or cleaning up
// goes straight to exit.
bool ending = false;
}  // namespace

void attachRunFiles(RunFiles* files) { attachedFiles = files; }

void setErrorEndCleanup(void (*cleanup)()) { cleanupOnErrorEnd = cleanup; }

namespace {

// One report line, put together without allocating: the error end also reports a failed allocation.
void report(std::string_view operation, std::string_view target, std::string_view reason) {
  char line[1024];
  size_t used = 0;
  for (const std::string_view piece : {std::string_view("gridsifter: I/O error while "), operation,
                                       std::string_view(" "), target, std::string_view(": "), reason}) {
    // Each piece is clipped to leave one byte free, so used stays at most 1023 and the newline
    // always fits.
    const size_t length = std::min(piece.size(), sizeof line - 1 - used);
    std::memcpy(line + used, piece.data(), length);
    used += length;
  }
  line[used++] = '\n';
  [[maybe_unused]] const ssize_t ignored = write(2, line, used);
}

// Writes out what `file` still holds and closes it; a failed write is reported as well, since
// nothing else would tell that the file lacks its end.
void closeReporting(OutputFile& file) {
  if (const int error = io_detail::closeQuietly(file)) report("writing", file.name, std::strerror(error));
}

}  // namespace

void ioErrorEnd(std::string_view operation, std::string_view target, std::string_view reason) {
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
    if (cleanupOnErrorEnd != nullptr) cleanupOnErrorEnd();
  }
  std::exit(2);
}

void ioErrorEndErrno(std::string_view operation, std::string_view target, int errorNumber) {
  ioErrorEnd(operation, target, std::strerror(errorNumber));
}

void closeDataFile(RunFiles& files) {
  if (files.dataFd < 0) return;
  const int fd = files.dataFd;
  // The descriptor is marked closed before close, so an error end started by its failure does not
  // close it again.
  files.dataFd = -1;
  if (close(fd) != 0) ioErrorEndErrno("closing", "the data file", errno);
}

void closeAllFiles(RunFiles& files) {
  flushConsole(files.console);
  closeDataFile(files);
  closeOutputFile(files.timeSeries);
  closeOutputFile(files.cellList);
  giveBackUnreadInput(files.console);
}
