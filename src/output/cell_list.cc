// The cell list file, the numbered console line of every saved cell and the closing summary.
#include "output/cell_list.h"

#include "output/line_pieces.h"
#include "text/field_format.h"

// The lines are laid out as their format texts say (kListLine, kListLineSegment2, kConsoleCellLine):
// every item has a fixed width, so they are put together field by field without the format
// interpreter, since they are written for every land cell.
void writeListLine(BufferedWriter& file, const LineTags& tags, double longitude, double latitude, bool inSegment2) {
  char* const list = reserve(file, kMaxRecordLength + 1);
  char* at = placeCellStart(list, longitude, latitude, tags.dataSetTag);
  if (!inSegment2) at = blanks(at, 3);
  at = place(at, tags.lastYearTag);
  *at++ = '\n';
  commit(file, static_cast<size_t>(at - list));
}

bool writeConsoleCellLine(Console& console, const LineTags& tags, int32_t number, float longitude, float latitude) {
  // One console write per cell: the line reaches the screen as soon as it is complete.
  char* const line = reserve(console.out, kMaxRecordLength + 1);
  char* at = blanks(line, 2);
  formatInteger(at, number, 6);
  formatReal(at + 6, longitude, 10, 3);
  formatReal(at + 16, latitude, 10, 3);
  at = place(blanks(at + 26, 3), tags.dataSetTag);
  at = place(blanks(at, 3), tags.lastYearTag);
  *at++ = '\n';
  commit(console.out, static_cast<size_t>(at - line));
  return flushConsole(console);
}

bool listSavedCell(const BoxOutput& out, const LineTags& tags, float longitude, float latitude, bool inSegment2) {
  writeListLine(out.cellList, tags, longitude, latitude, inSegment2);
  if (failed(out.cellList)) return false;
  ++out.cellsSaved;
  return writeConsoleCellLine(out.console, tags, out.cellsSaved, longitude, latitude);
}

bool writeSummaryLines(Console& console, int32_t cellsDefined, int32_t cellsSaved,
                       const FixedText<65>& timeSeriesFileName) {
  return writeFormatted(console, "(//1x,'PROGRAM TERMINATING NORMALLY')"_fmt) &&
         writeFormatted(console, "(1x,i10,' Grids Defined')"_fmt, {cellsDefined}) &&
         writeFormatted(console, "(1x,i10,' Grids Selected and Saved')"_fmt, {cellsSaved}) &&
         writeFormatted(console, "(1x,'Output is in file :> ',a)"_fmt, {timeSeriesFileName});
}
