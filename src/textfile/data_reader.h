// Reading the cells of a pass from the data file, for every month of the span.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "grid/cell_values.h"
#include "textfile/read_layout.h"

// How a pass over the data file ended.
struct ReadOutcome {
  enum class Kind {
    Done,
    EndPassingOver,  // the file ended while records were only passed over
    EndInBoxRow,     // the file ended where a box row was due
    BadField,        // a field of a box row is not a number, or the row read cannot be used
    ReadFailed,      // the system could not read the file
    RecordTooLong,   // a record goes on beyond the pass's limit without a line feed: not a data file
    Misshapen,       // a record is not of the length the pass requires, or ends in a blank
    NotWholeYears,   // the pass read well, but the file's size is not whole years of its records
  };
  Kind kind = Kind::Done;
  int64_t record = 0;   // where it ended, counting the file's records from 1: the first one missing,
                        // or the one that does not read
  int32_t row = 0;      // the grid row of that record
  int32_t column = 0;   // BadField: the grid column of the field; 0 when the row read cannot be used
  int errorNumber = 0;  // ReadFailed: the system's reason
  // Misshapen: the record's characters before its line feed, whether it has one, and its first
  // characters when they were at hand. NotWholeYears: `record` is the number of whole records the file
  // holds and `length` the characters of the record cut short after them.
  int64_t length = 0;
  bool lineFeed = true;
  std::string start = {};
  bool blank = false;       // Misshapen: nothing but blanks
  bool blankEnd = false;    // Misshapen: of the length, but its last character a blank
  int64_t fileBytes = 0;    // NotWholeYears: the file's size
  int64_t recordBytes = 0;  // NotWholeYears: a record's, its line end too
};

// What the months after the first do with a cell read in January of the first year: store its value
// (a land cell), check that its field is the sea marker (a sea cell), or pass over its characters.
enum class LaterMonths : uint8_t { Store, Check, PassOver };

// After January of the first year: `later` holds, per cell read, Store for land and Check for sea,
// as the dialog reads its box; an extraction passes over the cells no region wants (the cells it
// only read to find the land nearest to a point).
using StoredCellChoice = std::function<void(const CellValues& cells, std::vector<LaterMonths>& later)>;

// Told how far into the file the pass has got, once a month.
using ReadProgress = std::function<void(int64_t bytesRead)>;

// What an extraction asks of its pass beyond the cells; the dialog asks none of it.
struct PassExtras {
  // A record longer than this many characters (its line feed not counted) ends the pass as
  // RecordTooLong; 0 reads records of any length.
  int64_t recordLimit = 0;
  // When set: the land of the whole grid in the file's first month (its first 360 records, whether
  // the pass reads or passes over them), as textfile/first_month_land.h lays it out.
  std::vector<uint8_t>* firstMonthLand = nullptr;
  // When not 0: every record the pass reads or passes over must hold this many characters before its
  // line feed, the last not a blank (else Misshapen); and a regular file, once the pass has read well,
  // whole years of such records (else NotWholeYears), so that a record doubled or dropped outside the
  // span is found too.
  int64_t recordLength = 0;
  // The file's first characters, read before the pass to tell what kind of file it is (a pipe cannot
  // be read twice): the pass takes them first.
  std::string_view alreadyRead;
};

// Reads the cells of `layout` for every month of the span from the open data file `fd`: passes over
// `recordsToSkip` records, then every month passes over the rows north of each box row, reads it, and
// passes over the rest, so that each month takes exactly one record per grid row. January of the
// first year is kept for every cell read; the whole series for the cells `choose` stores (every land
// cell when it is empty). The file stays open. A failed read of the system ends the pass as
// ReadFailed, whatever the records read before it showed.
ReadOutcome readCells(int fd, const ReadLayout& layout, int64_t recordsToSkip, int32_t yearCount, CellValues& cells,
                      const StoredCellChoice& choose = {}, const ReadProgress& progress = {},
                      const PassExtras& extras = {});

// The series of the stored cells `slots` (their places among the stored cells, see seriesAt) copied
// side by side into whichever of `hundredths` and `values` the block holds them in, the other left
// empty: month k of the i-th at [k * slots.size() + i]. From a block kept in a file (see
// CellValues::spillAbove) the pages of the months copied leave the run's memory as it goes, so that
// it holds the copy and little more.
void copyStoredSeries(const CellValues& cells, const std::vector<int32_t>& slots, std::vector<int16_t>& hundredths,
                      std::vector<float>& values);

// Gives back the memory a read took for `cells`. A run holds it to its end; tests that read several
// windows in one process use this.
void releaseCellValues(CellValues& cells);
