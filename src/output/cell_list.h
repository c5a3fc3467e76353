#pragma once

#include "driver/run_state.h"
#include "text/format.h"

// The cell list line; a cell east of the date line in a box that crosses it is listed without the
// blanks between the tags. The console cell line, the same in both segments.
inline constexpr Format kListLine = "(1x,2f9.3,4x,a,3x,a)"_fmt;
inline constexpr Format kListLineSegment2 = "(1x,2f9.3,4x,2a)"_fmt;
inline constexpr Format kConsoleCellLine = "(2x,i6,2f10.3,3x,a,3x,a)"_fmt;

// The cell list line of one land cell in `file`, with the run's tags.
void writeListLine(const RunState& state, OutputFile& file, float longitude, float latitude, bool inSegment2);

// Lists one land cell: its cell list line, the count, its console line.
void recordSavedCell(RunState& state, float longitude, float latitude, bool inSegment2);

// Writes out and closes both output files, then prints the closing summary and ends the run.
[[noreturn]] void writeRunSummary(RunState& state);
