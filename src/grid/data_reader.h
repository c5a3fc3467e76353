// Reading the cells of a pass from the data file, for every month of the span.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "driver/run_state.h"
#include "grid/read_layout.h"

// How a pass over the data file ended.
struct ReadOutcome {
  enum class Kind {
    Done,
    EndPassingOver,  // the file ended while records were only passed over
    EndInBoxRow,     // the file ended where a box row was due
    BadField,        // a field of a box row is not a number, or the row read cannot be used
  };
  Kind kind = Kind::Done;
  int64_t record = 0;  // where it ended, counting the file's records from 1
  int32_t row = 0;     // the grid row of that record
  int32_t column = 0;  // BadField: the grid column of the field; 0 when the row read cannot be used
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

// Reads the cells of `layout` for every month of the span from the open data file `fd`: passes over
// `recordsToSkip` records, then every month passes over the rows north of each box row, reads it, and
// passes over the rest, so that each month takes exactly 360 records. January of the first year is
// kept for every cell read; the whole series for the cells `choose` stores (every land cell when it
// is empty). The file stays open.
ReadOutcome readCells(int fd, std::string_view fileName, const ReadLayout& layout, int64_t recordsToSkip,
                      int32_t yearCount, CellValues& cells, const StoredCellChoice& choose = {},
                      const ReadProgress& progress = {});

// The dialog's read: the box of every month of the span into cellValues, cellsSaved set to 0 and the
// data file closed. A premature end of the file or a bad value in the box ends the run here.
void readGridWindow(RunState& state);

// Gives back the memory a read took for cellValues. The program holds it for the whole run; tests
// that read several windows in one process use this.
void releaseCellValues(CellValues& cells);
