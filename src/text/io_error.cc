#include "text/io_error.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "text/close_quietly.h"

namespace {
RunFiles* attachedFiles = nullptr;
bool ending = false;
}  // namespace

void attachRunFiles(RunFiles* files) { attachedFiles = files; }

void ioErrorEnd(std::string_view operation, std::string_view target, std::string_view reason) {
  if (!ending) {
    ending = true;
    std::string report = "gridsifter: I/O error while ";
    report.append(operation).append(" ").append(target).append(": ").append(reason).append("\n");
    [[maybe_unused]] const ssize_t ignored = write(2, report.data(), report.size());
    if (attachedFiles != nullptr) {
      if (attachedFiles->dataFd >= 0) close(attachedFiles->dataFd);
      attachedFiles->dataFd = -1;
      io_detail::closeQuietly(attachedFiles->timeSeries);
      io_detail::closeQuietly(attachedFiles->cellList);
    }
  }
  std::exit(2);
}

void ioErrorEndErrno(std::string_view operation, std::string_view target, int errorNumber) {
  ioErrorEnd(operation, target, std::strerror(errorNumber));
}

void closeDataFile(RunFiles& files) {
  if (files.dataFd < 0) return;
  const int fd = files.dataFd;
  files.dataFd = -1;
  if (close(fd) != 0) ioErrorEndErrno("closing", "the data file", errno);
}

void closeAllFiles(RunFiles& files) {
  flushConsole(files.console);
  closeDataFile(files);
  closeOutputFile(files.timeSeries);
  closeOutputFile(files.cellList);
}
