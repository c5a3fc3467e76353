// The cell list file's line, the numbered console line of every saved cell, and the closing summary.
#pragma once

#include <cstdint>

#include "output/line_tags.h"
#include "text/buffered_writer.h"
#include "text/console.h"
#include "text/fixed_text.h"
#include "text/format.h"

// The cell list line; a cell east of the date line in a box that crosses it is listed without the
// blanks between the tags. The console cell line, the same in both segments.
inline constexpr Format kListLine = "(1x,2f9.3,4x,a,3x,a)"_fmt;
inline constexpr Format kListLineSegment2 = "(1x,2f9.3,4x,2a)"_fmt;
inline constexpr Format kConsoleCellLine = "(2x,i6,2f10.3,3x,a,3x,a)"_fmt;

// The cell list line of one land cell in `file`, with the tags.
void writeListLine(BufferedWriter& file, const LineTags& tags, double longitude, double latitude, bool inSegment2);

// The console line of saved cell number `number`, written out at once; false when that fails.
bool writeConsoleCellLine(Console& console, const LineTags& tags, int32_t number, float longitude, float latitude);

// Where the blocks of a box go: every land cell's block to the time-series file, its line to the cell
// list and its numbered line to the console.
struct BoxOutput {
  BufferedWriter& timeSeries;
  BufferedWriter& cellList;
  Console& console;
  int32_t& cellsSaved;  // counted up once per saved cell
};

// Lists one saved cell: its cell list line, the count, its console line. False at the first write
// that fails (the failed writer keeps why).
bool listSavedCell(const BoxOutput& out, const LineTags& tags, float longitude, float latitude, bool inSegment2);

// The closing summary's four lines; false when writing them fails.
bool writeSummaryLines(Console& console, int32_t cellsDefined, int32_t cellsSaved,
                       const FixedText<65>& timeSeriesFileName);
