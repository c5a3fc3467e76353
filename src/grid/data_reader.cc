// The data file is read once, from its first record to the last month of the span: the years
// before the span are passed over, then every month passes over the rows north of the box, reads
// the box rows and passes over the rows south of it, so that each month takes exactly 360 records.
#include "grid/data_reader.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "driver/run_ending.h"
#include "grid/land_rows.h"
#include "grid/records.h"
#include "grid/row_read.h"
#include "text/format.h"

namespace {

constexpr int64_t kMonths = 12;
constexpr size_t kHugePage = size_t{2} << 20;

// The box as stored, kept inside the grid, and where each value of a row read belongs.
struct BoxLayout {
  int32_t rowFirst = 1;
  int32_t rowCount = 0;
  int64_t columns = 0;        // box cells per row: segment 1, then segment 2
  int64_t valueCount = 0;     // values one row read delivers
  std::vector<int32_t> target;  // per value: its place in the box row, -1 for a column outside the grid
};

BoxLayout layoutBox(const SelectionWindow& w, CellValues& cells, int32_t yearCount) {
  BoxLayout box;
  box.rowFirst = std::clamp(w.rowFirst, 1, kGridRows + 1);
  const int32_t rowLast = std::min(w.rowLast, kGridRows);
  box.rowCount = std::max(0, rowLast - box.rowFirst + 1);

  // A row read delivers colCount1 values for columns colFirst.. and, across the date line,
  // colCount2 more for columns colFirst2..; only the columns inside the grid are kept.
  const int32_t n1 = std::max(0, w.colCount1);
  const int32_t n2 = w.crossesDateLine ? std::max(0, w.colCount2) : 0;
  const int32_t first1 = std::max(w.colFirst, 1);
  const int32_t count1 = std::max(0, std::min(w.colFirst + n1 - 1, kGridColumns) - first1 + 1);
  const int32_t first2 = std::max(w.colFirst2, 1);
  const int32_t count2 = n2 > 0 ? std::max(0, std::min(w.colFirst2 + n2 - 1, kGridColumns) - first2 + 1) : 0;

  box.columns = count1 + count2;
  box.valueCount = int64_t{n1} + n2;
  box.target.assign(static_cast<size_t>(box.valueCount), -1);
  for (int32_t k = 0; k < n1; ++k) {
    const int32_t column = w.colFirst + k;
    if (column >= first1 && column < first1 + count1) box.target[k] = column - first1;
  }
  for (int32_t k = 0; k < n2; ++k) {
    const int32_t column = w.colFirst2 + k;
    if (column >= first2 && column < first2 + count2) box.target[n1 + k] = count1 + (column - first2);
  }

  cells.rowFirst = box.rowFirst;
  cells.rowCount = box.rowCount;
  cells.colFirst1 = first1;
  cells.colCount1 = count1;
  cells.colFirst2 = count2 > 0 ? first2 : 0;
  cells.colCount2 = count2;
  cells.yearCount = yearCount;
  return box;
}

// Land cells in box order, and for each the value of the row read that holds it.
struct LandCells {
  std::vector<int32_t> value;     // per stored slot: its value index within the row read
  std::vector<int64_t> rowStart;  // per box row: its first stored slot; one more entry at the end
  LandRows rows;                  // the same, laid out for reading the land fields only
};

// A block for the stored values, for the whole run. Huge pages cut the cost of first touching the
// pages of a large box several times over; the block is aligned to them so that the system can use
// them. Returns the aligned start.
void* mapBlock(CellValues& cells, size_t bytes) {
  void* mapping = mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) ioErrorEndErrno("allocating", "the cell values", errno);
  const uintptr_t aligned = (reinterpret_cast<uintptr_t>(mapping) + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
  cells.mapping = mapping;
  cells.mappingBytes = bytes + kHugePage;
  madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

// A value that hundredths cannot hold: the block becomes single-precision values. The first `filled`
// values are carried over; the hundredths are given back piece by piece as they are carried, so that
// the run never holds both blocks in full.
void widenToValues(CellValues& cells, int64_t monthCount, int64_t filled) {
  void* const oldMapping = cells.mapping;
  const size_t oldBytes = cells.mappingBytes;
  int16_t* const hundredths = cells.hundredths;
  float* const values = static_cast<float*>(mapBlock(cells, static_cast<size_t>(cells.storedCells * monthCount) * sizeof(float)));
  constexpr int64_t kPiece = kHugePage / sizeof(int16_t);
  for (int64_t done = 0; done < filled; done += kPiece) {
    const int64_t end = std::min(filled, done + kPiece);
    for (int64_t i = done; i < end; ++i) values[i] = fromHundredths(hundredths[i]);
    if (end - done == kPiece) madvise(hundredths + done, kHugePage, MADV_DONTNEED);
  }
  munmap(oldMapping, oldBytes);
  cells.hundredths = nullptr;
  cells.values = values;
}

// Stores `value` at `at` in the block of the month `month`, widening the block first when hundredths
// cannot hold the value.
void storeValue(CellValues& cells, int64_t monthCount, int64_t month, int64_t at, float value) {
  if (cells.hundredths != nullptr) {
    const int16_t h = toHundredths(value);
    if (h != kNotHundredths) {
      cells.hundredths[at] = h;
      return;
    }
    widenToValues(cells, monthCount, (month + 1) * cells.storedCells);
  }
  cells.values[at] = value;
}

// After January of the first year: the land cells get their slots and the whole series its one
// block, in which January is copied.
LandCells storeLandCells(CellValues& cells, const BoxLayout& box, const RowReadPlan& plan, int64_t monthCount) {
  const int64_t boxCells = box.rowCount * box.columns;
  std::vector<int32_t> valueOf(static_cast<size_t>(box.columns), -1);
  for (int64_t k = 0; k < box.valueCount; ++k) {
    if (box.target[k] >= 0) valueOf[box.target[k]] = static_cast<int32_t>(k);
  }
  LandCells land;
  land.rowStart.resize(static_cast<size_t>(box.rowCount) + 1);
  int64_t stored = 0;
  for (int32_t r = 0; r < box.rowCount; ++r) {
    land.rowStart[r] = stored;
    for (int64_t t = 0; t < box.columns; ++t) {
      const int64_t i = r * box.columns + t;
      // NaN is not equal to the marker, so it counts as land.
      if (cells.firstMonth[i] == MISSING_VALUE) {
        cells.storedSlot[i] = -1;
      } else {
        cells.storedSlot[i] = static_cast<int32_t>(stored++);
        land.value.push_back(valueOf[t]);
      }
    }
  }
  land.rowStart[box.rowCount] = stored;
  cells.storedCells = stored;
  land.rows = planLandRows(plan, box.rowCount, [&](int32_t r, int64_t k) {
    const int32_t t = box.target[k];
    return t < 0 ? -1 : cells.storedSlot[r * box.columns + t];
  });

  const size_t count = static_cast<size_t>(stored * monthCount);
  if (count == 0) return land;
  cells.hundredths = static_cast<int16_t*>(mapBlock(cells, count * sizeof(int16_t)));
  for (int64_t i = 0; i < boxCells; ++i) {
    if (cells.storedSlot[i] >= 0) storeValue(cells, monthCount, 0, cells.storedSlot[i], cells.firstMonth[i]);
  }
  return land;
}

[[noreturn]] void closeFilesAndStop(RunState& state) {
  closeDataFile(state.files);
  closeOutputFile(state.files.timeSeries);
  closeOutputFile(state.files.cellList);
  stopRun(state);
}

[[noreturn]] void endOfFileEnding(RunState& state) {
  static constexpr Format kReached = "(/1x,'End Of File Reached Prematurely :',a,)"_fmt;
  static constexpr Format kCheck = "(1x,'This should not happen.  Check file for complete content')"_fmt;
  static constexpr Format kTerminating = "(1x,'Program Terminating ',/)"_fmt;
  writeFormatted(state.files.console, kReached, {state.dataFileName});
  writeFormatted(state.files.console, kCheck);
  writeFormatted(state.files.console, kTerminating);
  closeFilesAndStop(state);
}

[[noreturn]] void readErrorEnding(RunState& state) {
  static constexpr Format kErrorR1 = "(/1x,'Error Reading Grid Values: R1')"_fmt;
  static constexpr Format kErrorR2 = "(/1x,'Error Reading Grid Values: R2')"_fmt;
  static constexpr Format kWithout = "(1x,'Program Terminating Without Completion')"_fmt;
  static constexpr Format kTryAgain = "(1x,'Try re-entering your search criteria again being sure to')"_fmt;
  static constexpr Format kRealNumbers = "(1x,'enter values as real numbers')"_fmt;
  writeFormatted(state.files.console, state.window.crossesDateLine ? kErrorR2 : kErrorR1);
  writeFormatted(state.files.console, kWithout);
  writeFormatted(state.files.console, kTryAgain);
  writeFormatted(state.files.console, kRealNumbers);
  closeFilesAndStop(state);
}

// Records that are only passed over have no ending of the program's own.
void passOver(RecordReader& reader, int64_t count) {
  if (!skipRecords(reader, count)) ioErrorEnd("reading", reader.fileName, kReadPastEnd);
}

}  // namespace

void readGridWindow(RunState& state) {
  const std::string_view fileName = trimBlanks(view(state.dataFileName));
  const int32_t yearCount = std::max(0, state.span.yearCount);
  const int64_t monthCount = yearCount * kMonths;
  CellValues& cells = state.cellValues;
  const BoxLayout box = layoutBox(state.window, cells, yearCount);
  const RowReadPlan plan = parseRowReadFormat(view(state.rowReadFormat), box.valueCount);

  const int64_t boxCells = box.rowCount * box.columns;
  if (boxCells > 0) {
    cells.firstMonth = static_cast<float*>(std::malloc(static_cast<size_t>(boxCells) * sizeof(float)));
    cells.storedSlot = static_cast<int32_t*>(std::malloc(static_cast<size_t>(boxCells) * sizeof(int32_t)));
    if (cells.firstMonth == nullptr || cells.storedSlot == nullptr) {
      ioErrorEndErrno("allocating", "the cell values", ENOMEM);
    }
  }
  std::vector<float> rowValues(static_cast<size_t>(box.valueCount));
  LandCells land;

  RecordReader reader;
  openRecordReader(reader, state.files.dataFd, fileName, static_cast<size_t>(plan.valid ? plan.reach : 0));
  passOver(reader, state.span.recordsToSkip);
  state.cellsSaved = 0;

  const int32_t north = box.rowFirst - 1;
  const int32_t south = kGridRows - north - box.rowCount;
  for (int64_t month = 0; month < monthCount; ++month) {
    passOver(reader, north);
    const int64_t monthStart = month * cells.storedCells;
    for (int32_t r = 0; r < box.rowCount; ++r) {
      // A format that cannot be used fails before the record is taken.
      if (!plan.valid) readErrorEnding(state);
      // When the row read takes nothing but fields, a record whose fields are all in the data file's
      // own shape holds no line feed, carriage return or tab among them: it is read where it lies
      // before its end is known, and the end is looked for only after the last field.
      if (month > 0 && land.rows.fieldsOnly && cells.hundredths != nullptr) {
        const size_t length = static_cast<size_t>(land.rows.reach);
        const std::string_view unread = unreadCharacters(reader);
        if (unread.size() > length && readLandRow(land.rows, r, unread.substr(0, length), cells.hundredths + monthStart)) {
          if (unread[length] == '\n') {
            takeCharacters(reader, length + 1);
          } else {
            passOver(reader, 1);
          }
          continue;
        }
      }
      std::string_view record;
      bool raw = false;
      if (!nextRecord(reader, record, raw)) endOfFileEnding(state);
      if (month > 0 && raw) {
        // Without stored cells there is no block, and the rows hold only fields to check.
        const bool read = cells.hundredths != nullptr ? readLandRow(land.rows, r, record, cells.hundredths + monthStart)
                          : cells.values != nullptr   ? readLandRow(land.rows, r, record, cells.values + monthStart)
                                                      : readLandRow(land.rows, r, record, static_cast<int16_t*>(nullptr));
        if (read) continue;
      }
      if (raw) record = recordPrefix(reader, record);
      if (!readRow(plan, record, rowValues.data())) readErrorEnding(state);
      if (month == 0) {
        float* const row = cells.firstMonth + r * box.columns;
        for (int64_t k = 0; k < box.valueCount; ++k) {
          if (box.target[k] >= 0) row[box.target[k]] = rowValues[k];
        }
      } else {
        for (int64_t s = land.rowStart[r], end = land.rowStart[r + 1]; s < end; ++s) {
          storeValue(cells, monthCount, month, monthStart + s, rowValues[land.value[s]]);
        }
      }
    }
    if (month == 0) land = storeLandCells(cells, box, plan, monthCount);
    passOver(reader, south);
  }
  closeRecordReader(reader);
  closeDataFile(state.files);
}

void releaseCellValues(CellValues& cells) {
  if (cells.mapping != nullptr) munmap(cells.mapping, cells.mappingBytes);
  std::free(cells.firstMonth);
  std::free(cells.storedSlot);
  cells.mapping = nullptr;
  cells.mappingBytes = 0;
  cells.hundredths = nullptr;
  cells.values = nullptr;
  cells.firstMonth = nullptr;
  cells.storedSlot = nullptr;
  cells.storedCells = 0;
}
