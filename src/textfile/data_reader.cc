// The data file is read once, from its first record to the last month of the span: the years
// before the span are passed over, then every month passes over the rows north of each box row,
// reads the box rows and passes over the rows south of them, so that each month takes exactly 360
// records.
#include "textfile/data_reader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>

#include "grid/data_file_layout.h"
#include "grid/missing_value.h"
#include "textfile/block_prefault.h"
#include "textfile/first_month_land.h"
#include "textfile/land_rows.h"
#include "textfile/records.h"

namespace {

// The block in an unnamed temporary file in the spill folder, or null when none can be made there.
// Its room is taken at once: a full disk shows here, not as a fault when a value is stored.
void* mapSpillFile(CellValues& cells, size_t bytes) {
  const int fd = openat(cells.spillFolder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  void* mapping = posix_fallocate(fd, 0, static_cast<off_t>(bytes)) == 0
                      ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                      : MAP_FAILED;
  close(fd);
  if (mapping == MAP_FAILED) return nullptr;
  cells.mapping = mapping;
  cells.mappingBytes = bytes;
  cells.spilled = true;
  cells.droppedBytes = 0;
  return mapping;
}

// A block for the stored values, for the whole run. Huge pages cut the cost of first touching the
// pages of a large box several times over; the block is aligned to them so that the system can use
// them. Returns the aligned start.
void* mapBlock(CellValues& cells, size_t bytes) {
  if (cells.spillFolder >= 0 && bytes > cells.spillAbove) {
    if (void* block = mapSpillFile(cells, bytes)) return block;
  }
  cells.spilled = false;
  void* mapping = mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // Short of memory, as any allocation of the run.
  if (mapping == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t aligned = (reinterpret_cast<uintptr_t>(mapping) + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
  cells.mapping = mapping;
  cells.mappingBytes = bytes + kHugePage;
  madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

// A value that hundredths cannot hold: the block becomes single-precision values. The first `filled`
// values are carried over; the hundredths are given back piece by piece as they are carried, so that
// the run never holds both blocks in full.
void widenToValues(CellValues& cells, int64_t monthCount, int64_t filled, BlockPrefaultHandle& prefault) {
  prefault.reset();  // it works on the block that goes
  void* const oldMapping = cells.mapping;
  const size_t oldBytes = cells.mappingBytes;
  int16_t* const hundredths = cells.hundredths;
  float* const values =
      static_cast<float*>(mapBlock(cells, static_cast<size_t>(cells.storedCells * monthCount) * sizeof(float)));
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
void storeValue(CellValues& cells, int64_t monthCount, int64_t month, int64_t at, float value,
                BlockPrefaultHandle& prefault) {
  if (cells.hundredths != nullptr) {
    const int16_t h = toHundredths(value);
    if (h != kNotHundredths) {
      cells.hundredths[at] = h;
      return;
    }
    widenToValues(cells, monthCount, (month + 1) * cells.storedCells, prefault);
  }
  cells.values[at] = value;
}

// Smaller blocks fault in their pages in less time than a thread takes to start.
constexpr size_t kPrefaultAbove = size_t{32} << 20;

// One pass over the file.
struct Pass {
  RecordReader reader;
  const ReadLayout& layout;
  CellValues& cells;
  int64_t recordsToSkip = 0;
  int64_t monthCount = 0;
  LandRows land;
  std::vector<float> rowValues;  // what the exact row read of one box row gives
  BlockPrefaultHandle prefault;  // the stored values' pages made ready ahead of the pass
};

int32_t columnOfValue(const RowRead& read, int64_t k) {
  for (const ColumnRange& range : read.columns) {
    if (k < range.count) return range.first + static_cast<int32_t>(k);
    k -= range.count;
  }
  return 0;
}

// The file ended where record `reader.records + 1` was due.
ReadOutcome endedAt(ReadOutcome::Kind kind, const Pass& pass) {
  const int64_t record = pass.reader.records + 1;
  return {kind, record, static_cast<int32_t>((record - 1) % kGridRows) + 1, 0, 0};
}

// The record just read does not read; `column` is the grid column of the field, 0 for the whole row.
ReadOutcome badFieldAt(const Pass& pass, int32_t row, int32_t column) {
  return {ReadOutcome::Kind::BadField, pass.reader.records, row, column, 0};
}

// Records that are only passed over are never looked at beyond finding their ends.
bool passOver(Pass& pass, int64_t count, ReadOutcome& outcome) {
  if (skipRecords(pass.reader, count)) return true;
  outcome = endedAt(ReadOutcome::Kind::EndPassingOver, pass);
  return false;
}

// The exact row read of a box row into `values`, from the record's first characters as they read.
bool readExactRow(Pass& pass, const ReadRow& row, std::string_view record, float* values, ReadOutcome& outcome) {
  const RowRead& read = pass.layout.reads[row.read];
  int64_t failed = 0;
  if (readRow(read.plan, record, values, &failed)) return true;
  outcome = badFieldAt(pass, row.row, columnOfValue(read, failed));
  return false;
}

// January of the first year goes through the exact row read: these values decide which cells are
// land, so every one of them is exactly what the row read gives, whatever the record looks like.
bool readFirstMonthRow(Pass& pass, const ReadRow& row, ReadOutcome& outcome) {
  // A row read that cannot be used fails before its record is taken.
  if (!pass.layout.reads[row.read].plan.valid) {
    outcome = {ReadOutcome::Kind::BadField, pass.reader.records + 1, row.row, 0, 0};
    return false;
  }
  std::string_view record;
  if (!nextRecordPrefix(pass.reader, record)) {
    outcome = endedAt(ReadOutcome::Kind::EndInBoxRow, pass);
    return false;
  }
  return readExactRow(pass, row, record, pass.cells.firstMonth + row.firstValue, outcome);
}

// After January of the first year: the kept land cells get their slots, the later months their
// plan of land fields, and the whole series its one block, in which January is copied.
void storeLandCells(Pass& pass, const StoredCellChoice& choose) {
  CellValues& cells = pass.cells;
  const int64_t valueCount = pass.layout.valueCount;
  std::vector<LaterMonths> later(static_cast<size_t>(valueCount));
  // NaN is not equal to the marker, so it counts as land.
  for (int64_t i = 0; i < valueCount; ++i) {
    later[i] = cells.firstMonth[i] != MISSING_VALUE ? LaterMonths::Store : LaterMonths::Check;
  }
  if (choose) choose(cells, later);
  int64_t stored = 0;
  for (int64_t i = 0; i < valueCount; ++i) {
    cells.storedSlot[i] = later[i] == LaterMonths::Store   ? static_cast<int32_t>(stored++)
                          : later[i] == LaterMonths::Check ? kSeaCell
                                                           : kPassedOver;
  }
  cells.storedCells = stored;
  for (const ReadRow& row : pass.layout.rows) {
    const int32_t* const slots = cells.storedSlot + row.firstValue;
    addLandRow(pass.land, pass.layout.reads[row.read].plan, [&](int64_t k) { return slots[k]; });
  }

  const size_t count = static_cast<size_t>(stored * pass.monthCount);
  if (count == 0) return;
  cells.hundredths = static_cast<int16_t*>(mapBlock(cells, count * sizeof(int16_t)));
  // A block kept in a file gives its months back as the pass goes: making them ready would undo that.
  if (!cells.spilled && count * sizeof(int16_t) >= kPrefaultAbove) {
    pass.prefault = startBlockPrefault(cells.hundredths, count * sizeof(int16_t));
  }
  for (int64_t i = 0; i < valueCount; ++i) {
    if (cells.storedSlot[i] >= 0)
      storeValue(cells, pass.monthCount, 0, cells.storedSlot[i], cells.firstMonth[i], pass.prefault);
  }
}

// Later months convert only the land fields, from the record as it lies in the file; a record that
// is not in the data file's own shape goes through the exact row read. The end of every record is
// found first. The whole globe: 1.52 s of user CPU so, 2.90 s reading every row exactly (bench/NOTES.md).
bool readLaterMonthRow(Pass& pass, int32_t r, int64_t month, ReadOutcome& outcome) {
  CellValues& cells = pass.cells;
  const ReadRow& row = pass.layout.rows[r];
  const int64_t monthStart = month * cells.storedCells;
  std::string_view record;
  bool raw = false;
  if (!nextRecord(pass.reader, record, raw)) {
    outcome = endedAt(ReadOutcome::Kind::EndInBoxRow, pass);
    return false;
  }
  if (raw) {
    // Without stored cells there is no block, and the row holds only fields to check.
    const bool read = cells.hundredths != nullptr ? readLandRow(pass.land, r, record, cells.hundredths + monthStart)
                      : cells.values != nullptr   ? readLandRow(pass.land, r, record, cells.values + monthStart)
                                                  : readLandRow(pass.land, r, record, static_cast<int16_t*>(nullptr));
    if (read) return true;
    record = recordPrefix(pass.reader, record);
  }
  if (!readExactRow(pass, row, record, pass.rowValues.data(), outcome)) return false;
  const int32_t* const slots = cells.storedSlot + row.firstValue;
  const int64_t valueCount = pass.layout.reads[row.read].plan.valueCount;
  for (int64_t k = 0; k < valueCount; ++k) {
    if (slots[k] >= 0)
      storeValue(cells, pass.monthCount, month, monthStart + slots[k], pass.rowValues[k], pass.prefault);
  }
  return true;
}

// The months stored so far, in whole pages, go back to the spill file: a month once read is not
// looked at again during the pass.
void dropStoredMonths(CellValues& cells, int64_t months) {
  const size_t size = cells.hundredths != nullptr ? sizeof(int16_t) : sizeof(float);
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t done = static_cast<size_t>(months * cells.storedCells) * size / page * page;
  if (done <= cells.droppedBytes) return;
  madvise(static_cast<char*>(cells.mapping) + cells.droppedBytes, done - cells.droppedBytes, MADV_DONTNEED);
  cells.droppedBytes = done;
}

ReadOutcome readMonths(Pass& pass, const StoredCellChoice& choose, const ReadProgress& progress) {
  CellValues& cells = pass.cells;
  ReadOutcome outcome;
  if (!passOver(pass, pass.recordsToSkip, outcome)) return outcome;
  for (int64_t month = 0; month < pass.monthCount; ++month) {
    int32_t next = 1;  // the grid row of the next record
    for (size_t r = 0; r < pass.layout.rows.size(); ++r) {
      const ReadRow& row = pass.layout.rows[r];
      // After the first month a row whose every field is passed over is a record like any other.
      if (month > 0 && pass.land.rows[r].firstRun == pass.land.rows[r].endRun) continue;
      if (!passOver(pass, row.row - next, outcome)) return outcome;
      const bool read = month == 0 ? readFirstMonthRow(pass, row, outcome)
                                   : readLaterMonthRow(pass, static_cast<int32_t>(r), month, outcome);
      if (!read) return outcome;
      next = row.row + 1;
    }
    if (month == 0) storeLandCells(pass, choose);
    if (cells.spilled) dropStoredMonths(cells, month + 1);
    if (!passOver(pass, kGridRows + 1 - next, outcome)) return outcome;
    if (progress) progress(pass.reader.bytesRead);
  }
  return outcome;
}

// After a pass that read well: whether a regular file holds whole years of records of `recordBytes`
// characters, `lineEnd` of them its line end (the file's last record may lack it). A record doubled or
// dropped outside the span shifts none of the span's rows but makes the count come out wrong.
ReadOutcome wholeYearsOfRecords(int fd, int64_t recordBytes, int64_t lineEnd) {
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return {};
  const int64_t size = status.st_size;
  int64_t records = size / recordBytes;
  const int64_t rest = size % recordBytes;
  // Without its line end (or the line feed after its carriage return) the last record is whole all the
  // same.
  const bool lastWhole = rest > 0 && rest >= recordBytes - lineEnd;
  if (lastWhole) ++records;
  if ((rest == 0 || lastWhole) && records > 0 && records % kRecordsPerYear == 0) return {};
  ReadOutcome outcome;
  outcome.kind = ReadOutcome::Kind::NotWholeYears;
  outcome.record = size / recordBytes;
  outcome.length = rest;
  outcome.fileBytes = size;
  outcome.recordBytes = recordBytes;
  return outcome;
}

}  // namespace

ReadOutcome readCells(int fd, const ReadLayout& layout, int64_t recordsToSkip, int32_t yearCount, CellValues& cells,
                      const StoredCellChoice& choose, const ReadProgress& progress, const PassExtras& extras) {
  cells.layout = &layout;
  cells.yearCount = std::max(0, yearCount);
  cells.storedCells = 0;
  const int64_t valueCount = layout.valueCount;
  if (valueCount > 0) {
    cells.firstMonth = static_cast<float*>(std::malloc(static_cast<size_t>(valueCount) * sizeof(float)));
    cells.storedSlot = static_cast<int32_t*>(std::malloc(static_cast<size_t>(valueCount) * sizeof(int32_t)));
    if (cells.firstMonth == nullptr || cells.storedSlot == nullptr) throw std::bad_alloc();
  }
  int64_t reach = 0;
  int64_t widest = 0;
  for (const RowRead& read : layout.reads) {
    if (read.plan.valid) reach = std::max(reach, read.plan.reach);
    widest = std::max(widest, read.plan.valueCount);
  }
  Pass pass{{}, layout, cells, recordsToSkip, cells.yearCount * int64_t{kMonthsPerYear}, {}, {}, {}};
  pass.rowValues.resize(static_cast<size_t>(widest));
  openRecordReader(pass.reader, fd, static_cast<size_t>(reach));
  if (extras.recordLimit > 0) limitRecordLength(pass.reader, extras.recordLimit);
  if (extras.recordLength > 0) requireRecordLength(pass.reader, extras.recordLength);
  if (!extras.alreadyRead.empty()) startWithRead(pass.reader, extras.alreadyRead);
  if (extras.firstMonthLand != nullptr) {
    // The first month's records go by in any pass (read or passed over): their land is taken on the way,
    // so the file is read once, and a pipe can be read at all.
    std::vector<uint8_t>& land = *extras.firstMonthLand;
    land.assign(static_cast<size_t>(kGridRows) * kGridColumns, 0);
    watchFirstRecords(pass.reader, kGridRows, landRecordReach(), [&land](int64_t index, std::string_view record) {
      markLandRow(land, static_cast<int32_t>(index) + 1, record);
    });
  }
  ReadOutcome outcome = readMonths(pass, choose, progress);
  pass.prefault.reset();
  // A record cut short by a failed read may have looked like the file's last one: the failure decides.
  if (pass.reader.error != 0)
    outcome = {ReadOutcome::Kind::ReadFailed, pass.reader.records + 1, 0, 0, pass.reader.error};
  if (pass.reader.overlong) outcome = endedAt(ReadOutcome::Kind::RecordTooLong, pass);
  if (pass.reader.misshapen && pass.reader.error == 0) {
    outcome = endedAt(ReadOutcome::Kind::Misshapen, pass);
    outcome.length = pass.reader.misshapenLength;
    outcome.lineFeed = pass.reader.misshapenEnded;
    outcome.start = std::move(pass.reader.misshapenStart);
    outcome.blank = pass.reader.misshapenBlank;
    outcome.blankEnd = pass.reader.misshapenBlankEnd;
  }
  if (outcome.kind == ReadOutcome::Kind::Done && extras.recordLength > 0) {
    const int64_t lineEnd = pass.reader.carriageReturns ? 2 : 1;
    outcome = wholeYearsOfRecords(fd, extras.recordLength + lineEnd, lineEnd);
  }
  closeRecordReader(pass.reader);
  return outcome;
}

namespace {

// Month k of the i-th of `slots` at [k * slots.size() + i]; a block in a file gives back the pages of
// the months copied as it goes.
template <typename Value>
void copySeries(const CellValues& cells, const Value* block, const std::vector<int32_t>& slots,
                std::vector<Value>& out) {
  const int64_t months = int64_t{cells.yearCount} * kMonthsPerYear;
  const size_t n = slots.size();
  out.resize(n * static_cast<size_t>(months));
  // Neighbouring slots are copied a run at a time: a region's cells of a grid row lie side by side.
  // All 46 AR6 regions over 1901-2016 (perf, release build): 0.16 s so, 0.30 s a value at a time.
  const std::vector<PlaceRun> runs = placeRuns(slots);
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  size_t dropped = 0;
  for (int64_t k = 0; k < months; ++k) {
    const Value* const month = block + k * cells.storedCells;
    copyRuns(month, runs, out.data() + static_cast<size_t>(k) * n);
    if (!cells.spilled) continue;
    const size_t done =
        (reinterpret_cast<uintptr_t>(month + cells.storedCells) - reinterpret_cast<uintptr_t>(cells.mapping)) / page *
        page;
    if (done >= dropped + (size_t{1} << 20) || k + 1 == months) {
      madvise(static_cast<char*>(cells.mapping) + dropped, done - dropped, MADV_DONTNEED);
      dropped = done;
    }
  }
}

}  // namespace

void copyStoredSeries(const CellValues& cells, const std::vector<int32_t>& slots, std::vector<int16_t>& hundredths,
                      std::vector<float>& values) {
  hundredths.clear();
  values.clear();
  if (cells.hundredths != nullptr) copySeries(cells, cells.hundredths, slots, hundredths);
  if (cells.values != nullptr) copySeries(cells, cells.values, slots, values);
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
  cells.spilled = false;
  cells.droppedBytes = 0;
}
