/*
 * Sets process-wide failure handling: SIGPIPE and SIGXFSZ ignored, and a new-handler that takes
 * the error end.
 */
#include "driver/failure_reports.h"

#include <cerrno>
#include <csignal>
#include <new>

#include "dialog/run_ending.h"

namespace {
void allocationFailed() { ioErrorEndErrno("allocating", "memory", ENOMEM); }
}  // namespace

void turnSignalsIntoFailedWrites() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

void endRunOnFailedAllocation() { std::set_new_handler(allocationFailed); }
