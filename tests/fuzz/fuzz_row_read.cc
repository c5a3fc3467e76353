// Arbitrary data-file bytes read as records and box rows, through the reader's own code: the row
// read format composed for an arbitrary window (ordinary or across the date line, any counts and
// skips), records taken from the file in small blocks, or through small windows of the file mapped
// into memory (so records run across block and window ends and are far longer than either), passed
// over or read, with carriage returns, tabs, commas, short and long
// records; each row read both by the exact row read and by the land-only read of the later months
// (with an arbitrary choice of land cells). Checked against a reference stated plainly:
// - the file's records are its line-feed-ended pieces (a last piece without one counts), each with
//   its carriage returns dropped and its tabs expanded to the next multiple of 8;
// - a read shows the record as it lies, or exactly its first characters as they read, as far as the
//   row read can reach;
// - the row read takes the box's fields from the record as the window describes them (a skip stops
//   at the record's end, a short field reads as padded with blanks, a comma ends a field) and gives
//   each field's value by the general field conversion, or fails where that fails;
// - the land-only read, where it answers, answers for a row the exact read reads, stores the same
//   values (or hundredths) in the land cells' slots, and finds the sea marker in every other field;
//   where it takes a record straight from the block, that record is the next one, whole;
// - nothing is written outside the row's values.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/run_state.h"
#include "driver/phases.h"
#include "grid/hundredths.h"
#include "textfile/field.h"
#include "textfile/land_rows.h"
#include "textfile/records.h"
#include "textfile/row_read.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

uint32_t bitsOf(float v) {
  uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

std::string normalised(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (const char c : raw) {
    if (c == '\r') continue;
    if (c == '\t') {
      out.append(8 - out.size() % 8, ' ');
    } else {
      out += c;
    }
  }
  return out;
}

struct Record {
  std::string_view raw;  // up to its line feed
  std::string chars;     // as it reads
};

std::vector<Record> referenceRecords(std::string_view file) {
  std::vector<Record> records;
  size_t start = 0;
  while (start < file.size()) {
    size_t end = file.find('\n', start);
    if (end == std::string_view::npos) end = file.size();
    const std::string_view raw = file.substr(start, end - start);
    records.push_back({raw, normalised(raw)});
    start = end + 1;
  }
  return records;
}

// The window's edit items as the window describes them: a skip, or a run of fields.
struct Item {
  bool skip;
  int64_t count;
};

struct ReferenceRead {
  bool ok = true;
  std::vector<float> values;
};

ReferenceRead referenceRow(const std::vector<Item>& items, const std::string& record) {
  ReferenceRead read;
  size_t position = 0;
  for (const Item& item : items) {
    if (item.skip) {
      position = std::min(position + static_cast<size_t>(item.count), record.size());
      continue;
    }
    for (int64_t f = 0; f < item.count; ++f) {
      const size_t taken = std::min<size_t>(6, record.size() - position);
      const size_t comma = std::string_view(record).substr(position, taken).find(',');
      const size_t length = comma != std::string::npos ? comma : taken;
      // A field of blanks only, or none at all past the record's end, reads as 0.
      float value = 0.0f;
      if (record.find_first_not_of(' ', position) < position + length &&
          !convertFieldGeneral(record.data() + position, static_cast<int>(length), value)) {
        read.ok = false;
        return read;
      }
      read.values.push_back(value);
      position += comma != std::string::npos ? comma + 1 : taken;
    }
  }
  return read;
}

// A land-only read that answered (with values, hundredths or both) must answer as the exact read:
// a row it reads, the same values or their hundredths in the land cells' slots, the sea elsewhere.
void checkLandRow(const ReferenceRead& reference, const std::vector<int32_t>& slotOf, const float* values,
                  const int16_t* hundredths) {
  if (values == nullptr && hundredths == nullptr) return;
  if (!reference.ok) fail("the land-only read answers for a row the exact read fails on");
  for (size_t k = 0; k < slotOf.size(); ++k) {
    const float value = reference.values[k];
    const int32_t slot = slotOf[k];
    if (slot < 0) {
      if (bitsOf(value) != bitsOf(MISSING_VALUE)) fail("the land-only read passed over a field that is not sea");
      continue;
    }
    if (values != nullptr && bitsOf(values[slot]) != bitsOf(value)) fail("a land value differs");
    if (hundredths != nullptr && hundredths[slot] != toHundredths(value)) fail("a land value's hundredths differ");
  }
}

constexpr size_t kHeader = 15;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  static auto state = std::make_unique<RunState>();
  const uint8_t mode = data[0];
  const int a = (data[1] | data[2] << 8) % 722;
  const int b = (data[3] | data[4] << 8) % 723;
  const uint16_t operations = static_cast<uint16_t>(data[5] | data[6] << 8);
  uint64_t land = 0;  // value k of a row is a land cell when bit k % 64 is set
  std::memcpy(&land, data + 7, sizeof land);
  static const size_t kBlocks[] = {1, 7, 64, 4096};
  const size_t blockSize = kBlocks[(mode >> 1) & 3];
  static const int kRepeats[] = {1, 1, 1, 1, 1, 2, 5, 32};
  // Long files only where blocks are large enough to keep the system calls few.
  const int repeats = blockSize >= 64 ? kRepeats[(mode >> 3) & 7] : 1;

  // The window: ordinary from column a with b columns, or across the date line with a columns in
  // segment 1 and b in segment 2.
  SelectionWindow& w = state->window;
  w = SelectionWindow{};
  w.crossesDateLine = (mode & 1) != 0;
  std::vector<Item> items;
  if (!w.crossesDateLine) {
    w.colFirst = a;
    w.colCount1 = b;
    if (a - 1 > 0) items.push_back({true, (a - 1) * 6});
    items.push_back({false, b});
  } else {
    w.colCount1 = a;
    w.colCount2 = b;
    items.push_back({false, a});
    if (720 - a - b > 0) items.push_back({true, 4320 - (a + b) * 6});
    items.push_back({false, b});
  }
  const int64_t valueCount = w.colCount1 + (w.crossesDateLine ? w.colCount2 : 0);
  composeRowRead(*state);
  const RowReadPlan& plan = state->rowReadPlan;
  bool usable = true;
  int64_t reach = 0;
  for (const Item& item : items) {
    if (!item.skip && item.count == 0) usable = false;
    reach += item.skip ? item.count : item.count * 6;
  }
  if (plan.valid != usable) fail("the composed format's validity differs from the window's");
  if (usable && plan.reach != reach) fail("the composed format reaches elsewhere than the window");

  std::string file;
  for (int r = 0; r < repeats; ++r) file.append(reinterpret_cast<const char*>(data + kHeader), size - kHeader);
  const std::vector<Record> records = referenceRecords(file);

  // The land cells' slots, one after another, as the reader numbers them; -1 for the sea.
  std::vector<int32_t> slotOf(static_cast<size_t>(valueCount), -1);
  int32_t landCells = 0;
  for (int64_t k = 0; k < valueCount; ++k) {
    if (land >> (k % 64) & 1) slotOf[static_cast<size_t>(k)] = landCells++;
  }
  LandRows landRows;
  if (plan.valid) landRows = planLandRows(plan, 1, [&](int32_t, int64_t k) { return slotOf[static_cast<size_t>(k)]; });
  std::vector<float> landValues(static_cast<size_t>(landCells) + 1);
  std::vector<int16_t> landHundredths(static_cast<size_t>(landCells) + 1);

  const int fd = memfd_create("fuzz-records", 0);
  if (fd < 0 || write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size())) fail("memfd");
  lseek(fd, 0, SEEK_SET);
  RecordReader reader;
  const size_t prefixLength = static_cast<size_t>(plan.valid ? plan.reach : 0);
  openRecordReader(reader, fd, prefixLength, blockSize);

  // The row's values with a guard on either side; a value read is never a signalling NaN.
  constexpr uint32_t kGuard = 0x7FA5A5A5;
  std::vector<uint32_t> buffer(static_cast<size_t>(valueCount) + 2, kGuard);
  float* const values = reinterpret_cast<float*>(buffer.data() + 1);

  size_t next = 0;    // the reference's next record
  int rowsLeft = 64;  // rows converted per input: enough for every shape, few enough to stay fast
  for (int step = 0;; ++step) {
    const bool read = step >= 16 || (operations >> step & 1) != 0;
    if (!read) {
      const int64_t count = 1 + (step & 1);
      const bool passed = skipRecords(reader, count);
      if (passed != (next + static_cast<size_t>(count) <= records.size())) fail("passing over differs");
      if (!passed) break;
      next += static_cast<size_t>(count);
      continue;
    }
    const bool convert = plan.valid && rowsLeft-- > 0;
    ReferenceRead reference;
    if (convert && next < records.size()) reference = referenceRow(items, records[next].chars);
    // As the reader takes a box row: the record as it lies, when it lies whole in the block.
    std::string_view record;
    bool raw = false;
    const bool got = nextRecord(reader, record, raw);
    if (got != (next < records.size())) fail("the end of the records differs");
    if (!got) break;
    const Record& expected = records[next++];
    const std::string_view shown = std::string_view(expected.chars).substr(0, prefixLength);
    if (raw && record != expected.raw) fail("the record as it lies differs");
    if (convert && raw) {
      const bool asFloat = readLandRow(landRows, 0, record, landValues.data());
      const bool asHundredths = readLandRow(landRows, 0, record, landHundredths.data());
      checkLandRow(reference, slotOf, asFloat ? landValues.data() : nullptr,
                   asHundredths ? landHundredths.data() : nullptr);
    }
    if (raw) record = recordPrefix(reader, record);
    if (record != shown) fail("the record shown differs");
    if (!convert) continue;
    const bool ok = readRow(plan, record, values);
    if (buffer.front() != kGuard || buffer.back() != kGuard) fail("a value was written outside the row");
    if (ok != reference.ok) fail("the row read's success differs");
    if (ok) {
      if (reference.values.size() != static_cast<size_t>(valueCount)) fail("the reference read a different count");
      for (int64_t k = 0; k < valueCount; ++k) {
        if (bitsOf(values[k]) != bitsOf(reference.values[static_cast<size_t>(k)])) fail("a value differs");
      }
    }
  }
  closeRecordReader(reader);
  close(fd);
  return 0;
}
