/*
 * Closes the run's files and exits, or prompts and waits for input.
 */
#include "driver/run_ending.h"

#include <cstdlib>

#include "text/format.h"

void stopRun(RunState& state) {
  closeAllFiles(state.files);
  std::exit(0);
}

bool pauseForReturn(RunState& state, std::string_view text) {
  writeFormatted(state.files.console, "(1x,a)"_fmt, {text});
  char ignored[1];
  // Nothing is kept from the line; a negative result is taken as the end of input.
  return readLine(state.files.console, ignored, 0) >= 0;
}
