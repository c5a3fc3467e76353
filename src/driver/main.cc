// Gridsifter: cuts a geographic box and a span of years out of the gridded drought index file.
#include "cli/run_command_line.h"
#include "driver/startup.h"

namespace {
// The run record lives for the whole process and is never freed, reset or copied.
RunState runState;
}  // namespace

// Without arguments it is the interactive program; with them, the command line's forms.
int main(int argc, char** argv) {
  if (argc <= 1) runGridsifter(runState);
  return runCommandLine(runState, argc, argv);
}
