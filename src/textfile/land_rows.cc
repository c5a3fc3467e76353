#include "textfile/land_rows.h"

#include <cstring>

#include "grid/cell_values.h"
#include "textfile/field.h"

namespace {

// The sea marker in every field of a whole record.
struct SeaRecord {
  char text[kGridColumns * kFieldWidth];
  SeaRecord() {
    for (int f = 0; f < kGridColumns; ++f) std::memcpy(text + f * kFieldWidth, "-99.99", kFieldWidth);
  }
};
const SeaRecord kSea;

bool convertStored(const char* field, int16_t& out) { return fieldHundredths(field, out); }
bool convertStored(const char* field, float& out) { return convertFieldFast(field, out); }

template <typename T>
bool readRuns(const LandRows& rows, int32_t row, std::string_view record, T* out) {
  const LandRow& layout = rows.rows[row];
  if (static_cast<int64_t>(record.size()) < layout.reach) return false;
  const char* chars = record.data();
  // A carriage return or a tab moves every later character, so where one is passed over, the
  // record's characters do not lie where the read expects them. The stretch from the first passed-over
  // character to the last is looked at in one piece: the fields within it hold neither anyway when
  // they read, and a row of many regions would otherwise take two scans for every gap.
  if (layout.endSkip > layout.firstSkip) {
    const char* start = chars + rows.skipStart[layout.firstSkip];
    const size_t length = static_cast<size_t>(rows.skipEnd[layout.endSkip - 1] - rows.skipStart[layout.firstSkip]);
    if (std::memchr(start, '\r', length) != nullptr || std::memchr(start, '\t', length) != nullptr) return false;
  }
  const LandRowRun* run = rows.runs.data() + layout.firstRun;
  const LandRowRun* const end = rows.runs.data() + layout.endRun;
  for (; run != end; ++run) {
    const char* field = chars + run->position;
    if (run->firstSlot == kSeaCell) {
      for (size_t left = static_cast<size_t>(run->fields) * kFieldWidth; left > 0;) {
        const size_t piece = left < sizeof kSea.text ? left : sizeof kSea.text;
        if (std::memcmp(field, kSea.text, piece) != 0) return false;
        field += piece;
        left -= piece;
      }
      continue;
    }
    T* slot = out + run->firstSlot;
    for (int32_t f = 0; f < run->fields; ++f, field += kFieldWidth) {
      if (!convertStored(field, slot[f])) return false;
    }
  }
  return true;
}

}  // namespace

bool readLandRow(const LandRows& rows, int32_t row, std::string_view record, int16_t* out) {
  return readRuns(rows, row, record, out);
}

bool readLandRow(const LandRows& rows, int32_t row, std::string_view record, float* out) {
  return readRuns(rows, row, record, out);
}
