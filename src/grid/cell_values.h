// The values read from the data file, held for the cells one pass reads only (the box, or the
// cells of every region of an extraction).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "grid/hundredths.h"
#include "grid/missing_value.h"

// Values are kept in file order (month-major): for each month of the span, one value per stored
// cell. January of the first year is also kept for every cell read, since the land test needs it.
// Only land cells are stored: a cell is land unless its January value of the first year equals
// MISSING_VALUE (NaN counts as land), and no later value of a sea cell is ever looked at.
//
// The data file writes every value as 'sdd.dd', so the stored values are held as hundredths in 16
// bits: half the memory of single-precision values, and the time-series file prints each one with a
// table look-up. The first value that hundredths cannot hold exactly turns the whole block into
// single-precision values, and from then on values are stored as read.
struct ReadLayout;

struct CellValues {
  // Which cells were read, and where each of their values lies among those of one month.
  const ReadLayout* layout = nullptr;
  int32_t yearCount = 0;

  float* firstMonth = nullptr;  // January of the first year, per cell read
  // Per cell read: its place among the stored cells, or kSeaCell / kPassedOver.
  int32_t* storedSlot = nullptr;
  // The stored values: [((yearSlot-1)*12 + (month-1)) * storedCells + slot] of one of the two forms;
  // `hundredths` is set while the block holds hundredths, `values` once it holds the values themselves.
  int16_t* hundredths = nullptr;
  float* values = nullptr;
  int64_t storedCells = 0;

  // The memory mapping that holds the stored values (held for the whole run; tests give it back).
  void* mapping = nullptr;
  size_t mappingBytes = 0;

  // A block of more than `spillAbove` bytes is kept in a temporary file in the folder open as
  // `spillFolder` (-1: none; set before the pass), mapped: the values then lie in the system's file
  // cache, and only those the run is at count against its own memory. Without such a folder, or when
  // the file cannot be made there (no room, a file system without unnamed files), the block is memory.
  int spillFolder = -1;
  size_t spillAbove = 0;
  bool spilled = false;     // the block is such a file
  size_t droppedBytes = 0;  // how much of it, from its start, has been given back to the file
};

inline constexpr int32_t kSeaCell = -1;     // January of the first year is the sea marker; later checked
inline constexpr int32_t kPassedOver = -2;  // no output wants it: later months pass over its field

// Position of grid cell (row, column) among the cells read; the cell must be one of them.
int64_t boxIndex(const CellValues& v, int row, int column);

// The value of (yearSlot, month, row, column), for a cell of the box that is stored.
inline float cellValue(const CellValues& v, int yearSlot, int month, int row, int column) {
  const int64_t slot = v.storedSlot[boxIndex(v, row, column)];
  const int64_t at = ((yearSlot - 1) * 12 + (month - 1)) * v.storedCells + slot;
  return v.hundredths != nullptr ? fromHundredths(v.hundredths[at]) : v.values[at];
}

// The value the land test looks at: January of the first year, held for every cell of the box.
inline float firstValue(const CellValues& v, int row, int column) { return v.firstMonth[boxIndex(v, row, column)]; }

// How the values of a packed variable (a netCDF file's integers with scale_factor and add_offset) are
// held: as the integers stored, which single precision holds exactly (every byte and short, and ints up
// to 2^24), unpacked in double precision wherever a value is used. Each figure is then the one a
// double unpacking gives (4.374999988 is written 4.37, where a float would hold 4.375 and give 4.38),
// in the memory the values take as floats.
struct ValuePacking {
  double scale = 1;
  double offset = 0;
};

// The monthly series of one stored cell: month k of the span (0-based) is at [k * stride] of
// whichever of the two pointers is set; values stored packed unpack with `packing`.
struct CellSeries {
  const int16_t* hundredths;
  const float* values;
  int64_t stride;
  const ValuePacking* packing = nullptr;
};

// Month k of a series as a number, unpacked; the missing marker stays the marker.
inline double cellSeriesValue(const CellSeries& s, int64_t k) {
  if (s.hundredths != nullptr) return fromHundredths(s.hundredths[k * s.stride]);
  const float stored = s.values[k * s.stride];
  if (s.packing == nullptr || stored == MISSING_VALUE) return stored;
  return static_cast<double>(stored) * s.packing->scale + s.packing->offset;
}

// The series of the stored cell at position `at` among the cells read.
inline CellSeries seriesAt(const CellValues& v, int64_t at) {
  const int64_t slot = v.storedSlot[at];
  if (v.hundredths != nullptr) return {v.hundredths + slot, nullptr, v.storedCells};
  return {nullptr, v.values + slot, v.storedCells};
}

inline CellSeries cellSeries(const CellValues& v, int row, int column) { return seriesAt(v, boxIndex(v, row, column)); }

// Neighbouring places among the stored cells, as runs: a region's cells of one grid row lie side by
// side there, so their values of a month are copied a run at a time.
struct PlaceRun {
  int64_t from = 0;
  int64_t length = 0;
};

// `places` in their order as runs: {3, 4, 5, 9} gives {3, 3}, {9, 1}.
template <typename Place>
std::vector<PlaceRun> placeRuns(const std::vector<Place>& places) {
  std::vector<PlaceRun> runs;
  for (const Place place : places) {
    if (!runs.empty() && runs.back().from + runs.back().length == static_cast<int64_t>(place)) {
      ++runs.back().length;
    } else {
      runs.push_back({static_cast<int64_t>(place), 1});
    }
  }
  return runs;
}

// The values at the runs' places in `month`, side by side from `to` on.
template <typename Value>
void copyRuns(const Value* month, const std::vector<PlaceRun>& runs, Value* to) {
  for (const PlaceRun& run : runs) {
    std::memcpy(to, month + run.from, static_cast<size_t>(run.length) * sizeof(Value));
    to += run.length;
  }
}
