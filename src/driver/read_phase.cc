/*
 * Reads the box of every month of the span from the data file and turns each reader outcome into
 * an ending. The read layout comes from the window and row read plan, and cellsSaved is reset
 * first. Only a complete read reaches the data file's close; every other outcome ends the process.
 */
#include "driver/phases.h"

#include <cerrno>

#include "text/ascii.h"
#include "textfile/data_reader.h"

namespace {

[[noreturn]] void endOfFileEnding(RunState& state) {
  Console& console = state.files.console;
  show(console, "(/1x,'End Of File Reached Prematurely :',a,)"_fmt, {state.dataFileName});
  show(console, "(1x,'This should not happen.  Check file for complete content')"_fmt);
  show(console, "(1x,'Program Terminating ',/)"_fmt);
  // Ends with status 0: the program's own message, not the error end, tells of the short file.
  stopRun(state);
}

[[noreturn]] void readErrorEnding(RunState& state) {
  Console& console = state.files.console;
  // The message names the window shape being read: R2 for a box that crosses the date line, R1 for
  // one that does not.
  if (state.window.crossesDateLine) {
    show(console, "(/1x,'Error Reading Grid Values: R2')"_fmt);
  } else {
    show(console, "(/1x,'Error Reading Grid Values: R1')"_fmt);
  }
  show(console, "(1x,'Program Terminating Without Completion')"_fmt);
  show(console, "(1x,'Try re-entering your search criteria again being sure to')"_fmt);
  show(console, "(1x,'enter values as real numbers')"_fmt);
  stopRun(state);
}

}  // namespace

void readGridWindow(RunState& state) {
  // The blank padding is trimmed so that the error end names the file without it.
  const std::string_view fileName = trimmed(view(state.dataFileName), kBlank);
  state.readLayout = layoutForWindow(state.window, state.rowReadPlan);
  state.cellsSaved = 0;
  const ReadOutcome outcome =
      readCells(state.files.dataFd, state.readLayout, state.span.recordsToSkip, state.span.yearCount, state.cellValues);
  switch (outcome.kind) {
    case ReadOutcome::Kind::Done:
      break;
    case ReadOutcome::Kind::EndPassingOver:
      ioErrorEnd("reading", fileName, kReadPastEnd);
    case ReadOutcome::Kind::EndInBoxRow:
      endOfFileEnding(state);
    case ReadOutcome::Kind::BadField:
      readErrorEnding(state);
    case ReadOutcome::Kind::ReadFailed:
      ioErrorEndErrno("reading", fileName, outcome.errorNumber);
    // Never: the dialog gives its pass no limit, and reads records of any length and shape.
    case ReadOutcome::Kind::RecordTooLong:
    case ReadOutcome::Kind::Misshapen:
    case ReadOutcome::Kind::NotWholeYears:
      ioErrorEndErrno("reading", fileName, EFBIG);
  }
  closeDataFile(state.files);
}
