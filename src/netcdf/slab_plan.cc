#include "netcdf/slab_plan.h"

#include <algorithm>

namespace {

// A chunk cache above this is not set: a file whose chunks are that large is read with some chunks
// decompressed more than once rather than with that much memory held.
constexpr size_t kMaxCacheBytes = size_t{256} << 20;

// Values a band of a contiguous variable may hold beyond twice the wanted ones: small reads cost more
// in calls than in bytes.
constexpr int64_t kBandSlack = 16384;

struct Bounds {
  int64_t rowFirst = INT64_MAX, rowLast = -1;
  int64_t columnFirst = INT64_MAX, columnLast = -1;
  void add(const NcFileRun& run) {
    rowFirst = std::min(rowFirst, run.row);
    rowLast = std::max(rowLast, run.row);
    columnFirst = std::min(columnFirst, run.column);
    columnLast = std::max(columnLast, run.column + run.count - 1);
  }
  int64_t rows() const { return rowLast - rowFirst + 1; }
  int64_t columns() const { return columnLast - columnFirst + 1; }
  int64_t area() const { return rows() * columns(); }
};

// Adds a rect over `bounds` for the runs [first, last), which lie inside it.
void addRect(NcSlabPlan& plan, const Bounds& bounds, const std::vector<NcFileRun>& runs, size_t first, size_t last,
             size_t monthsPerRead) {
  NcRect rect;
  rect.row = bounds.rowFirst;
  rect.rows = bounds.rows();
  rect.column = bounds.columnFirst;
  rect.columns = bounds.columns();
  rect.firstRun = plan.runs.size();
  rect.runCount = last - first;
  rect.monthsPerRead = monthsPerRead;
  plan.runs.insert(plan.runs.end(), runs.begin() + static_cast<std::ptrdiff_t>(first),
                   runs.begin() + static_cast<std::ptrdiff_t>(last));
  plan.rects.push_back(rect);
}

void planContiguous(const NcStorage& storage, const std::vector<NcFileRun>& runs, size_t maxReadBytes,
                    NcSlabPlan& plan) {
  plan.timeBlock = 1;
  const int64_t maxValues = static_cast<int64_t>(maxReadBytes / storage.valueBytes);
  size_t bandStart = 0;
  Bounds band;
  int64_t wanted = 0;
  size_t i = 0;
  while (i < runs.size()) {
    // The runs of one row.
    Bounds row;
    int64_t rowWanted = 0;
    size_t end = i;
    for (; end < runs.size() && runs[end].row == runs[i].row; ++end) {
      row.add(runs[end]);
      rowWanted += runs[end].count;
    }
    if (wanted > 0) {
      Bounds merged = band;
      merged.rowFirst = std::min(band.rowFirst, row.rowFirst);
      merged.rowLast = std::max(band.rowLast, row.rowLast);
      merged.columnFirst = std::min(band.columnFirst, row.columnFirst);
      merged.columnLast = std::max(band.columnLast, row.columnLast);
      if (merged.area() <= 2 * (wanted + rowWanted) + kBandSlack && merged.area() <= maxValues) {
        band = merged;
        wanted += rowWanted;
        i = end;
        continue;
      }
      addRect(plan, band, runs, bandStart, i, 1);
    }
    band = row;
    wanted = rowWanted;
    bandStart = i;
    i = end;
  }
  if (wanted > 0) addRect(plan, band, runs, bandStart, runs.size(), 1);
}

void planChunked(const NcStorage& storage, const std::vector<NcFileRun>& runs, size_t maxReadBytes, NcSlabPlan& plan) {
  const int64_t tileRows = static_cast<int64_t>(std::max<size_t>(storage.chunk[1], 1));
  const int64_t tileColumns = static_cast<int64_t>(std::max<size_t>(storage.chunk[2], 1));
  const size_t blockMonths = std::max<size_t>(std::min(storage.chunk[0], storage.months), 1);
  plan.timeBlock = std::max<size_t>(storage.chunk[0], 1);
  const size_t chunkBytes = storage.chunk[0] * storage.chunk[1] * storage.chunk[2] * storage.valueBytes;

  // The runs cut at the tiles' edges, tile by tile within each row of tiles.
  struct Piece {
    int64_t band, tile;
    NcFileRun run;
  };
  std::vector<Piece> pieces;
  pieces.reserve(runs.size());
  for (const NcFileRun& run : runs) {
    for (int64_t column = run.column; column < run.column + run.count;) {
      const int64_t tile = column / tileColumns;
      const int64_t end = std::min(run.column + run.count, (tile + 1) * tileColumns);
      NcFileRun part = run;
      part.column = column;
      part.count = end - column;
      part.cell = run.cell + (column - run.column) * run.step;
      pieces.push_back({run.row / tileRows, tile, part});
      column = end;
    }
  }
  std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
    if (a.band != b.band) return a.band < b.band;
    if (a.tile != b.tile) return a.tile < b.tile;
    return a.run.row != b.run.row ? a.run.row < b.run.row : a.run.column < b.run.column;
  });
  std::vector<NcFileRun> ordered(pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i) ordered[i] = pieces[i].run;

  const auto readBytes = [&](const Bounds& b, size_t months) {
    return static_cast<size_t>(b.area()) * months * storage.valueBytes;
  };
  const auto monthsPerRead = [&](const Bounds& b) {
    return std::clamp<size_t>(maxReadBytes / std::max<size_t>(readBytes(b, 1), 1), 1, blockMonths);
  };
  const auto finish = [&](const Bounds& b, size_t first, size_t last, int64_t tiles) {
    const size_t months = monthsPerRead(b);
    addRect(plan, b, ordered, first, last, months);
    if (storage.filtered && months < blockMonths) {
      // The rect's chunks are read by several reads: the cache keeps them between reads.
      const size_t bytes = static_cast<size_t>(tiles) * chunkBytes;
      if (bytes <= kMaxCacheBytes && bytes > plan.cacheBytes) {
        plan.cacheBytes = bytes;
        plan.cacheChunks = static_cast<size_t>(tiles);
      }
    }
  };

  size_t i = 0;
  while (i < pieces.size()) {
    // A run of neighbouring tiles of one row of tiles, as long as a read of its block stays within
    // bounds.
    size_t start = i;
    Bounds rect;
    int64_t firstTile = pieces[i].tile, lastTile = firstTile;
    while (i < pieces.size()) {
      const Piece& p = pieces[i];
      if (p.band != pieces[start].band || p.tile > lastTile + 1) break;
      if (p.tile != lastTile) {
        // The whole next tile joins, or none of it.
        Bounds grown = rect;
        size_t j = i;
        for (; j < pieces.size() && pieces[j].band == p.band && pieces[j].tile == p.tile; ++j) grown.add(pieces[j].run);
        if (readBytes(grown, blockMonths) > maxReadBytes) break;
        rect = grown;
        lastTile = p.tile;
        i = j;
        continue;
      }
      rect.add(p.run);
      ++i;
    }
    finish(rect, start, i, lastTile - firstTile + 1);
  }
}

}  // namespace

NcSlabPlan planSlabs(const NcStorage& storage, std::vector<NcFileRun> runs, size_t maxReadBytes) {
  NcSlabPlan plan;
  runs.erase(std::remove_if(runs.begin(), runs.end(), [](const NcFileRun& r) { return r.count <= 0; }), runs.end());
  std::sort(runs.begin(), runs.end(), [](const NcFileRun& a, const NcFileRun& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
  });
  if (storage.chunked) {
    planChunked(storage, runs, maxReadBytes, plan);
  } else if (storage.axisAt[0] != 0) {
    NcStorage series = storage;
    series.chunked = true;
    series.chunk[0] = std::max<size_t>(storage.months, 1);
    series.chunk[1] = series.chunk[2] = 1;
    planChunked(series, runs, maxReadBytes, plan);
  } else {
    planContiguous(storage, runs, maxReadBytes, plan);
  }
  for (const NcRect& rect : plan.rects)
    plan.bufferBytes = std::max(
        plan.bufferBytes, static_cast<size_t>(rect.rows * rect.columns) * rect.monthsPerRead * storage.valueBytes);
  return plan;
}
