// The pages of a large block of memory made ready for writing (zeroed and mapped) by a helper thread,
// from the block's start on, so that a writer that fills it from its start seldom stops to fault in
// a page itself. The dialog's whole globe: 1.10 s with the helper, 1.18 s without (bench/NOTES.md).
#pragma once

#include <cstddef>
#include <memory>

struct BlockPrefault;
// Stops the helper between two pieces of the block, waits for it, and frees it.
struct StopBlockPrefault {
  void operator()(BlockPrefault* prefault) const;
};
using BlockPrefaultHandle = std::unique_ptr<BlockPrefault, StopBlockPrefault>;

// Starts making `bytes` bytes from `start` ready; null where no thread can be started. A system that
// cannot prefault pages leaves them to the writer, as without the helper.
BlockPrefaultHandle startBlockPrefault(void* start, size_t bytes);
