/*
 * A helper thread asks the kernel to populate a block's pages for writing, a piece at a time from
 * its start. startBlockPrefault hands the thread its state, and the handle's deleter sets the stop
 * flag and joins the thread before freeing that state.
 */
#include "textfile/block_prefault.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>

#include "textfile/helper_thread.h"

struct BlockPrefault {
  char* start = nullptr;
  size_t bytes = 0;
  std::atomic<bool> stop{false};
  pthread_t thread{};
};

namespace {

// Pieces of a few huge pages: a stop waits for one piece at most.
constexpr size_t kPiece = size_t{8} << 20;

void* prefault(void* argument) {
  BlockPrefault& p = *static_cast<BlockPrefault*>(argument);
  for (size_t done = 0; done < p.bytes && !p.stop.load(std::memory_order_relaxed); done += kPiece) {
    // Any refusal ends the helper early, and the remaining pages fault in when they are written.
    if (madvise(p.start + done, std::min(kPiece, p.bytes - done), MADV_POPULATE_WRITE) != 0) break;
  }
  return nullptr;
}

}  // namespace

void StopBlockPrefault::operator()(BlockPrefault* prefault) const {
  prefault->stop.store(true, std::memory_order_relaxed);
  pthread_join(prefault->thread, nullptr);
  delete prefault;
}

BlockPrefaultHandle startBlockPrefault(void* start, size_t bytes) {
  auto p = std::make_unique<BlockPrefault>();
  p->start = static_cast<char*>(start);
  p->bytes = bytes;
  if (!startHelperThread(p->thread, prefault, p.get())) return nullptr;
  return BlockPrefaultHandle(p.release());
}
