// Gridsifter: cuts a geographic box and a span of years out of the gridded drought index file.
#include <cerrno>
#include <exception>
#include <new>

#include "cli/run_command_line.h"
#include "dialog/run_ending.h"
#include "driver/failure_reports.h"
#include "driver/startup.h"

namespace {
// The run record lives for the whole process and is never freed, reset or copied.
RunState runState;
}  // namespace

// Without arguments it is the interactive program; with them, the command line's forms. The extract
// command ends every failure its own way, exceptions included (withExtractEnding); what is left for
// the handlers here is the interactive program's (nothing is thrown there but a failed allocation)
// and the help and version texts'. No exception may leave main without a report.
int main(int argc, char** argv) {
  turnSignalsIntoFailedWrites();
  try {
    if (argc <= 1) runGridsifter(runState);
    return runCommandLine(argc, argv);
  } catch (const std::bad_alloc&) {
    ioErrorEndErrno("allocating", "memory", ENOMEM);
  } catch (const std::exception& failure) {
    ioErrorEnd("running", "the program", failure.what());
  } catch (...) {
    ioErrorEnd("running", "the program", "unknown failure");
  }
}
