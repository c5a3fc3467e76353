#include "driver/phases.h"

#include "output/cell_blocks.h"
#include "output/cell_list.h"

namespace {

LineTags lineTags(const RunState& state) { return {state.dataSetTag, state.lastYearTag, state.recordFormatTag}; }

BoxOutput boxOutput(RunState& state) {
  return {state.files.timeSeries, state.files.cellList, state.files.console, state.cellsSaved};
}

// The write that failed, out of the three a box is written to, ends the run.
[[noreturn]] void endOnFailedOutput(RunFiles& files) {
  checkWriter(files.timeSeries);
  checkWriter(files.cellList);
  ioErrorEndFor(files.console.out);
}

}  // namespace

void writeCellBlocks(RunState& state) {
  const GridAxes axes{state.lonCentres, state.latCentres, kGridColumns, kGridRows};
  if (!writeCellBlocks(state.window, axes, state.cellValues, state.span.yrmin, state.span.yearCount, lineTags(state),
                       boxOutput(state))) {
    endOnFailedOutput(state.files);
  }
}

void recordSavedCell(RunState& state, float longitude, float latitude, bool inSegment2) {
  if (!listSavedCell(boxOutput(state), lineTags(state), longitude, latitude, inSegment2))
    endOnFailedOutput(state.files);
}

void writeRunSummary(RunState& state) {
  // The output is written out and closed, every result checked, before the summary says it is done.
  RunFiles& files = state.files;
  if (!closeWriter(files.timeSeries)) ioErrorEndFor(files.timeSeries);
  if (!closeWriter(files.cellList)) ioErrorEndFor(files.cellList);
  if (!writeSummaryLines(files.console, state.cellsDefined, state.cellsSaved, state.timeSeriesFileName)) {
    ioErrorEndFor(files.console.out);
  }
  stopRun(state);
}
