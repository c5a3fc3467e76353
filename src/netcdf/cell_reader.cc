/*
 * Reads the requested cells' values from one netCDF variable into a store reached through a
 * callback. ncFileRuns turns the engine's rows of column ranges into runs of neighbouring file
 * cells, each tagged with the cell number of its first value and the direction the numbers take.
 * planSlabs groups those runs into rectangles. readAll then walks time blocks, rectangles and
 * month pieces in that order, reading each slab into one reused buffer with nc_get_vara and
 * handing it to storeSlab. ReadState carries what the templated loops share, including the first
 * error, which ends the read.
 */
#include "netcdf/cell_reader.h"

#include <netcdf.h>

#include <algorithm>
#include <memory>
#include <new>

#include "netcdf/nc_status.h"
#include "text/shown_text.h"

namespace {

// The largest slab read at once: a whole 0.5-degree month of doubles is 2 MB, a 16 x 16 tile of 124
// years of floats 1.5 MB; only files chunked in far larger pieces are read in parts of this size.
constexpr size_t kMaxReadBytes = size_t{64} << 20;

// The slot count starts at 1009 or at eight times the chunks plus one, whichever is larger, and is
// raised to the next prime by trial division. For example, 100 chunks stay at 1009, which is
// prime. 127 chunks give 1017, which is divisible by 3, then 1018, which is even, then 1019, which
// is prime.
size_t cacheSlots(size_t chunks) {
  // HDF5 hashes chunks into slots by their index; a prime well above the chunks held keeps them apart.
  size_t n = std::max<size_t>(1009, 8 * chunks + 1);
  const auto prime = [](size_t v) {
    for (size_t d = 2; d * d <= v; ++d)
      if (v % d == 0) return false;
    return true;
  };
  while (!prime(n)) ++n;
  return n;
}

// Holds references to readNcCells' arguments and locals, so a ReadState lives only within that
// call. ok turns false at the first failure and stays false.
struct ReadState {
  NcSource& source;
  const NcSlabPlan& plan;
  int64_t firstMonth, monthCount;
  const NcSeriesStore& store;
  float** series;  // per cell, null until its first value
  unsigned char* buffer;
  void (*progress)(void*, double);
  void* progressArg;
  UndeclaredHuge& undeclaredHuge;
  std::string& error;
  bool ok = true;
};

bool failed(ReadState& state, const std::string& message) {
  state.ok = false;
  state.error = message;
  return false;
}

// Where value (month, row, column) of a slab lies in its read, laid out in the variable's own order of
// dimensions: its strides along the time, latitude and longitude axes.
struct SlabStrides {
  size_t month, row, column;
};

// axisAt[a] is the variable's dimension that holds axis a (0 time, 1 latitude, 2 longitude).
// Extents are placed in the variable's order, row-major strides are taken over them, and the
// strides are mapped back by axis. With dimensions (lat, lon, time), axisAt is {2, 0, 1}; for 12
// months, 4 rows and 5 columns the extents are {4, 5, 12} and the strides {60, 12, 1}. That gives
// a month stride of 1, a row stride of 60 and a column stride of 12.
SlabStrides slabStrides(const NcStorage& storage, size_t months, size_t rows, size_t columns) {
  size_t extent[3] = {};  // by the variable's dimensions
  extent[storage.axisAt[0]] = months;
  extent[storage.axisAt[1]] = rows;
  extent[storage.axisAt[2]] = columns;
  size_t stride[3] = {extent[1] * extent[2], extent[2], 1};
  return {stride[storage.axisAt[0]], stride[storage.axisAt[1]], stride[storage.axisAt[2]]};
}

// Stores the values of one slab: `months` months from `monthOffset` in the span, over `rect`.
template <typename T>
bool storeSlab(ReadState& state, const NcTypedDecoding<T>& decoding, const NcRect& rect, size_t months,
               int64_t monthOffset) {
  const T* values = reinterpret_cast<const T*>(state.buffer);
  const SlabStrides at =
      slabStrides(state.source.storage, months, static_cast<size_t>(rect.rows), static_cast<size_t>(rect.columns));
  int64_t huge = 0;
  for (size_t r = rect.firstRun; r < rect.firstRun + rect.runCount; ++r) {
    const NcFileRun& run = state.plan.runs[r];
    const T* first = values + static_cast<size_t>(run.row - rect.row) * at.row +
                     static_cast<size_t>(run.column - rect.column) * at.column;
    for (int64_t j = 0; j < run.count; ++j) {
      const int64_t cell = run.cell + j * run.step;
      float*& series = state.series[cell];
      const T* in = first + static_cast<size_t>(j) * at.column;
      for (size_t m = 0; m < months; ++m, in += at.month) {
        float value;
        if (!decodeValue(decoding, *in, value)) continue;
        // Huge values are counted per slab and added to the running total at the end. The first
        // one of the whole read is kept, because first is set only while both counts are still
        // zero. Packed values are not checked.
        if (!decoding.keepPacked && isUndeclaredHuge(value)) {
          if (huge++ == 0 && state.undeclaredHuge.count == 0) state.undeclaredHuge.first = value;
        }
        // The store is asked for a series only at a cell's first kept value, so cells without
        // values take no room. The pointer is kept in state.series for later slabs.
        if (series == nullptr) {
          series = state.store.seriesOf(state.store.store, cell);
          if (series == nullptr)
            return failed(state, "reading " + state.source.path + ": no room for the values of a cell");
        }
        series[monthOffset + static_cast<int64_t>(m)] = value;
      }
    }
  }
  state.undeclaredHuge.count += huge;
  return true;
}

template <typename T>
bool readAll(ReadState& state) {
  const NcTypedDecoding<T> decoding = typedDecoding<T>(state.source.values);
  const NcSlabPlan& plan = state.plan;
  double total = 0, done = 0;
  for (const NcRect& rect : plan.rects) total += static_cast<double>(rect.rows * rect.columns);
  total *= static_cast<double>(state.monthCount);

  const int64_t end = state.firstMonth + state.monthCount;
  const int64_t block = static_cast<int64_t>(plan.timeBlock);
  for (int64_t blockStart = state.firstMonth; blockStart < end;) {
    // Blocks end at multiples of timeBlock counted from month 0 of the file, and every rect reads
    // a whole block before the next block starts. With a block of 24, firstMonth 30 and monthCount
    // 40, the blocks are months 30..47 and 48..69.
    const int64_t blockEnd = std::min(end, (blockStart / block + 1) * block);
    for (const NcRect& rect : plan.rects) {
      for (int64_t month = blockStart; month < blockEnd;) {
        const int64_t months = std::min<int64_t>(static_cast<int64_t>(rect.monthsPerRead), blockEnd - month);
        // The read in the variable's own order of dimensions.
        const int* const axisAt = state.source.storage.axisAt;
        size_t start[3], count[3];
        start[axisAt[0]] = static_cast<size_t>(month);
        start[axisAt[1]] = static_cast<size_t>(rect.row);
        start[axisAt[2]] = static_cast<size_t>(rect.column);
        count[axisAt[0]] = static_cast<size_t>(months);
        count[axisAt[1]] = static_cast<size_t>(rect.rows);
        count[axisAt[2]] = static_cast<size_t>(rect.columns);
        const int status = nc_get_vara(state.source.ncid, state.source.varid, start, count, state.buffer);
        if (status != NC_NOERR) {
          return failed(state, "reading " + shownPath(state.source.path) + ", the values of variable " +
                                   shownText(state.source.variable) + " (months " + std::to_string(month + 1) + " to " +
                                   std::to_string(month + months) + " of its time axis): " + ncStatusText(status));
        }
        if (!storeSlab(state, decoding, rect, static_cast<size_t>(months), month - state.firstMonth)) return false;
        done += static_cast<double>(rect.rows * rect.columns * months);
        if (state.progress != nullptr) state.progress(state.progressArg, total > 0 ? done / total : 1.0);
        month += months;
      }
    }
    blockStart = blockEnd;
  }
  return true;
}

}  // namespace

// Cells are numbered in request order, and every cell of every range is counted, inside the grid
// or not. Only columns 1..grid.columns of rows 1..grid.rows become runs. A negative count counts
// as 0.
std::vector<NcFileRun> ncFileRuns(const NcSource& source, const std::vector<NcRowRequest>& cells, int64_t& cellCount) {
  const NcGrid& grid = source.grid;
  const NcGridMap& map = source.map;
  const int64_t columns = grid.columns;
  std::vector<NcFileRun> runs;
  int64_t cell = 0;
  for (const NcRowRequest& request : cells) {
    const bool rowInside = request.row >= 1 && request.row <= grid.rows;
    for (const NcColumnRange& range : request.ranges) {
      const int64_t count = std::max<int64_t>(range.count, 0);
      const int64_t low = std::max<int64_t>(range.first, 1);
      const int64_t high = std::min<int64_t>(int64_t{range.first} + count - 1, columns);
      for (int64_t c = low; rowInside && c <= high;) {
        // A range of engine columns lies in the file in one piece, or two where a global grid's
        // columns wrap round in the file.
        const int64_t fromWest = (c - 1 + map.columnShift) % columns;
        // A run stops at the file's east edge, and the rest starts again at file column 0. With
        // 720 columns, columnShift 360 and engine columns 300..399, c = 300 gives fromWest 659 and
        // 61 cells. Then c = 361 gives fromWest 0 and 39 cells, numbered from cell + 61.
        const int64_t length = std::min(high - c + 1, columns - fromWest);
        NcFileRun run;
        run.row = fileRowOf(grid, map, request.row);
        run.count = length;
        // In a flipped file, columns count from the east, so the run starts at its engine-east end
        // and its cell numbers go backwards. With 720 columns, fromWest 0 and length 39, the run
        // covers file columns 681..719, and the first of them is cell + offset + 38.
        if (map.columnsFlipped) {
          run.column = columns - fromWest - length;
          run.cell = cell + (c - range.first) + length - 1;
          run.step = -1;
        } else {
          run.column = fromWest;
          run.cell = cell + (c - range.first);
        }
        runs.push_back(run);
        c += length;
      }
      cell += count;
    }
  }
  cellCount = cell;
  return runs;
}

bool readNcCells(NcSource& source, const std::vector<NcRowRequest>& cells, int64_t firstMonth, int64_t monthCount,
                 const NcSeriesStore& store, void (*progress)(void*, double fraction), void* progressArg,
                 UndeclaredHuge& undeclaredHuge, std::string& error) {
  undeclaredHuge = {};
  const auto fail = [&](const std::string& message) {
    error = message;
    return false;
  };
  if (source.ncid < 0) return fail("reading " + source.path + ": the file is not open");
  // The months must lie inside the file's time axis. An empty span at the axis end passes.
  if (firstMonth < 0 || monthCount < 0 || firstMonth + monthCount > source.time.monthCount)
    return fail("reading " + source.path + ": months " + std::to_string(firstMonth + 1) + " to " +
                std::to_string(firstMonth + monthCount) + " are asked for, the file has " +
                std::to_string(source.time.monthCount));
  if (store.seriesOf == nullptr) return fail("reading " + source.path + ": no store for the values");

  int64_t cellCount = 0;
  std::vector<NcFileRun> runs = ncFileRuns(source, cells, cellCount);
  // An empty read still reports full progress.
  if (monthCount == 0 || runs.empty()) {
    if (progress != nullptr) progress(progressArg, 1.0);
    return true;
  }
  const NcSlabPlan plan = planSlabs(source.storage, std::move(runs), kMaxReadBytes);
  if (source.hasChunkCache && source.storage.chunked) {
    const int status =
        nc_set_var_chunk_cache(source.ncid, source.varid, plan.cacheBytes, cacheSlots(plan.cacheChunks), 0.75f);
    if (status != NC_NOERR) {
      return fail("reading " + shownPath(source.path) + ", the chunk cache of variable " + shownText(source.variable) +
                  ": " + ncStatusText(status));
    }
  }
  // The buffer is never under 8 bytes, room for one double. Both allocations are nothrow, so a
  // shortage becomes an error. The trailing () makes every cell's pointer null.
  std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[std::max<size_t>(plan.bufferBytes, 8)]);
  std::unique_ptr<float*[]> series(new (std::nothrow) float*[static_cast<size_t>(cellCount)]());
  if (!buffer || !series) return fail("reading " + source.path + ": not enough memory for a slab of the file");

  ReadState state{source,       plan,     firstMonth,  monthCount,     store, series.get(),
                  buffer.get(), progress, progressArg, undeclaredHuge, error};
  // readAll's return is not used, because state.ok carries its outcome. A value type with no case
  // here is refused.
  switch (source.values.type) {
    case NC_BYTE:
      readAll<signed char>(state);
      break;
    case NC_UBYTE:
      readAll<unsigned char>(state);
      break;
    case NC_SHORT:
      readAll<int16_t>(state);
      break;
    case NC_USHORT:
      readAll<uint16_t>(state);
      break;
    case NC_INT:
      readAll<int32_t>(state);
      break;
    case NC_UINT:
      readAll<uint32_t>(state);
      break;
    case NC_FLOAT:
      readAll<float>(state);
      break;
    case NC_DOUBLE:
      readAll<double>(state);
      break;
    default:
      return fail("reading " + source.path + ": the values are of a type that is not read");
  }
  return state.ok;
}
