// How the values of a region file are cut into chunks.
#pragma once

#include <algorithm>
#include <cstddef>

// A chunk holds every month of a small tile of neighbouring cells: a reader who wants the whole series
// of a cell, or of a few cells side by side, decompresses one chunk (or a few) instead of one piece
// per year. A tile that is all sea holds nothing but the fill value and is never written at all.
inline constexpr size_t kChunkTileRows = 8;
inline constexpr size_t kChunkTileColumns = 8;

struct ChunkShape {
  size_t months;
  size_t rows;
  size_t columns;
};

inline ChunkShape chunkShape(size_t months, size_t rows, size_t columns) {
  return {months, std::min(rows, kChunkTileRows), std::min(columns, kChunkTileColumns)};
}
