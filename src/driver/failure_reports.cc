#include "driver/failure_reports.h"

#include <cerrno>
#include <csignal>
#include <new>

#include "text/io_error.h"

namespace {
void allocationFailed() { ioErrorEndErrno("allocating", "memory", ENOMEM); }
}  // namespace

void prepareFailureReports() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  std::set_new_handler(allocationFailed);
}
