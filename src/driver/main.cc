// Gridsifter: cuts a geographic box and a span of years out of the gridded drought index file.
#include <cerrno>
#include <exception>
#include <new>

#include "driver/startup.h"

namespace {
// The run record lives for the whole process and is never freed, reset or copied.
RunState runState;
}  // namespace

// Allocation failures end in the error end (startup's new handler); nothing else is thrown, but no
// exception may leave main without a report either way.
int main() {
  try {
    runGridsifter(runState);
  } catch (const std::bad_alloc&) {
    ioErrorEndErrno("allocating", "memory", ENOMEM);
  } catch (const std::exception& failure) {
    ioErrorEnd("running", "the program", failure.what());
  } catch (...) {
    ioErrorEnd("running", "the program", "unknown failure");
  }
}
