// Which pieces (slabs) of a variable to read, and in what order, to get a set of wanted cells over a
// span of months: following the variable's storage, so that every chunk of a compressed file is
// decompressed once, and holding no more than one slab at a time. Pure: works on the storage a caller
// has looked up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// How a variable of a time, a latitude and a longitude dimension lies in its file. The plan speaks of
// (time, lat, lon) whatever the order of the variable's dimensions; `axisAt` says where each stands
// among them, and the reader lays its reads out by it.
struct NcStorage {
  size_t months = 0, rows = 0, columns = 0;  // its shape
  bool chunked = false;
  size_t chunk[3] = {1, 1, 1};  // time, lat, lon extent of a chunk, when chunked
  bool filtered = false;        // compressed or otherwise filtered: a chunk is read whole, and decoded each time
  size_t valueBytes = 4;
  int axisAt[3] = {0, 1, 2};  // the places of time, lat and lon among the variable's dimensions
};

// Wanted cells next to each other in one row of the file: `count` cells from `column` (0-based file
// indices). The engine numbers them: the cell at `column + j` is number `cell + j * step` (step -1 when
// the file's columns run the other way than the engine's).
struct NcFileRun {
  int64_t row = 0;
  int64_t column = 0;
  int64_t count = 0;
  int64_t cell = 0;
  int64_t step = 1;
};

// The rows and columns of one slab, and the wanted runs inside them.
struct NcRect {
  int64_t row = 0, rows = 0;
  int64_t column = 0, columns = 0;
  size_t firstRun = 0, runCount = 0;  // into NcSlabPlan::runs
  size_t monthsPerRead = 1;           // months a read takes: a time chunk, or fewer to keep within memory
};

// The months are read block by block (the time chunks: blocks start at multiples of timeBlock); within
// a block rect by rect, each over the block's months in reads of its monthsPerRead months.
struct NcSlabPlan {
  size_t timeBlock = 1;
  std::vector<NcRect> rects;
  std::vector<NcFileRun> runs;  // the wanted runs cut at the rects' edges, rect by rect
  size_t bufferBytes = 0;       // the largest read
  size_t cacheBytes = 0;        // the chunk cache that keeps every chunk from being decompressed twice
  size_t cacheChunks = 0;       // ... and the chunks it holds then
};

// The slabs of `runs` (in any order, none overlapping, all inside the variable) in a variable stored
// as `storage`, no read larger than `maxReadBytes` unless the wanted cells of one chunk in one month
// (chunked) or of one row in one month (contiguous) are:
// - chunked storage: the months in blocks of the time chunk; the grid in the chunks' tiles, each
//   row of tiles cut into runs of neighbouring tiles with wanted cells, each run one rect (the bounds
//   of its wanted cells) so no two rects share a chunk. A file chunked a month at a time is thus read
//   month by month, one chunked by whole series tile by tile.
// - contiguous storage: month by month, over the bounds of the wanted cells, or over bands of rows
//   where the bounds would hold more than twice what is wanted (a band holds at least a few pages).
//   A variable whose time is not its outermost dimension holds each cell's months closer together
//   than each month's cells: it is read as if chunked in whole series of single cells.
// A rect whose block of months exceeds `maxReadBytes` is read in fewer months at a time; a filtered
// file then needs a chunk cache that holds that rect's chunks (cacheBytes), otherwise none.
NcSlabPlan planSlabs(const NcStorage& storage, std::vector<NcFileRun> runs, size_t maxReadBytes);
