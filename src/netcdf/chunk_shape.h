// How the values of a region file are cut into chunks.
#pragma once

#include <algorithm>
#include <cstddef>

// A chunk holds two years of a tile of 16 x 16 neighbouring cells. Reading the whole series of a
// cell, or of the cells of a tile, decompresses 58 small chunks of a 116-year file (milliseconds).
// Chunks of every month would serve such a reader barely better but a reader that goes month by month
// over the whole region (as CDO does) not at all: each month would decompress every land chunk of the
// file again, hours for a whole globe instead of minutes. One year a chunk would read faster still
// month by month, but writing twice as many chunks costs more time than an uncompressed file may take
// (see bench/netcdf_bench.cc). A tile that is all sea holds nothing but the fill value and is never
// written at all.
inline constexpr size_t kChunkMonths = 24;
inline constexpr size_t kChunkTileRows = 16;
inline constexpr size_t kChunkTileColumns = 16;

struct ChunkShape {
  size_t months;
  size_t rows;
  size_t columns;
};

inline ChunkShape chunkShape(size_t months, size_t rows, size_t columns) {
  return {std::min(months, kChunkMonths), std::min(rows, kChunkTileRows), std::min(columns, kChunkTileColumns)};
}
