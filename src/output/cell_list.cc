// The cell list file, the numbered console line of every saved cell and the closing summary.
#include "output/cell_list.h"

#include "driver/run_ending.h"
#include "text/format.h"

namespace {
// A cell east of the date line in a box that crosses it is listed without the blanks between the tags.
constexpr Format kListLine = "(1x,2f9.3,4x,a,3x,a)"_fmt;
constexpr Format kListLineSegment2 = "(1x,2f9.3,4x,2a)"_fmt;
constexpr Format kConsoleCellLine = "(2x,i6,2f10.3,3x,a,3x,a)"_fmt;
}  // namespace

void recordSavedCell(RunState& state, float longitude, float latitude, bool inSegment2) {
  writeFormatted(state.files.cellList, inSegment2 ? kListLineSegment2 : kListLine,
                 {longitude, latitude, state.dataSetTag, state.lastYearTag});
  ++state.cellsSaved;
  // One console write per cell: the line reaches the screen as soon as it is complete.
  writeFormatted(state.files.console, kConsoleCellLine,
                 {state.cellsSaved, longitude, latitude, state.dataSetTag, state.lastYearTag});
}

void writeRunSummary(RunState& state) {
  Console& console = state.files.console;
  writeFormatted(console, "(//1x,'PROGRAM TERMINATING NORMALLY')"_fmt);
  writeFormatted(console, "(1x,i10,' Grids Defined')"_fmt, {state.cellsDefined});
  writeFormatted(console, "(1x,i10,' Grids Selected and Saved')"_fmt, {state.cellsSaved});
  writeFormatted(console, "(1x,'Output is in file :> ',a)"_fmt, {state.timeSeriesFileName});
  closeOutputFile(state.files.timeSeries);
  closeOutputFile(state.files.cellList);
  stopRun(state);
}
