// The cell list file, the numbered console line of every saved cell and the closing summary.
#include "output/cell_list.h"

#include "driver/run_ending.h"
#include "output/line_pieces.h"
#include "text/console.h"
#include "text/field_format.h"
#include "text/format.h"

// The lines are laid out as their format texts say (kListLine, kListLineSegment2, kConsoleCellLine):
// every item has a fixed width, so they are put together field by field without the format
// interpreter, since they are written for every land cell.
void writeListLine(const RunState& state, OutputFile& file, float longitude, float latitude, bool inSegment2) {
  char* const list = reserveRecord(file, kMaxRecordLength + 1);
  char* at = placeCellStart(list, longitude, latitude, state.dataSetTag);
  if (!inSegment2) at = blanks(at, 3);
  at = place(at, state.lastYearTag);
  *at++ = '\n';
  commitRecord(file, static_cast<size_t>(at - list));
}

void recordSavedCell(RunState& state, float longitude, float latitude, bool inSegment2) {
  writeListLine(state, state.files.cellList, longitude, latitude, inSegment2);
  ++state.cellsSaved;

  // One console write per cell: the line reaches the screen as soon as it is complete.
  Console& console = state.files.console;
  char* const line = reserveRecord(console, kMaxRecordLength + 1);
  char* at = blanks(line, 2);
  formatInteger(at, state.cellsSaved, 6);
  formatReal(at + 6, longitude, 10, 3);
  formatReal(at + 16, latitude, 10, 3);
  at = place(blanks(at + 26, 3), state.dataSetTag);
  at = place(blanks(at, 3), state.lastYearTag);
  *at++ = '\n';
  commitRecord(console, static_cast<size_t>(at - line));
  flushConsole(console);
}

void writeRunSummary(RunState& state) {
  // The output is written out and closed, every result checked, before the summary says it is done.
  closeOutputFile(state.files.timeSeries);
  closeOutputFile(state.files.cellList);
  Console& console = state.files.console;
  writeFormatted(console, "(//1x,'PROGRAM TERMINATING NORMALLY')"_fmt);
  writeFormatted(console, "(1x,i10,' Grids Defined')"_fmt, {state.cellsDefined});
  writeFormatted(console, "(1x,i10,' Grids Selected and Saved')"_fmt, {state.cellsSaved});
  writeFormatted(console, "(1x,'Output is in file :> ',a)"_fmt, {state.timeSeriesFileName});
  stopRun(state);
}
