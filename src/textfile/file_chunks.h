// The data file in consecutive chunks, each placed right after the characters the caller carries over
// from the chunk before, so that a record cut by a chunk's end lies whole in the next.
//
// A regular file larger than one chunk is read ahead by two helper threads while the caller scans
// the chunk it holds, six chunks in flight: a box over 1901-2016 0.22 s so, 0.32 s read in the
// caller's own thread (bench/NOTES.md). A chunk the helpers found short, empty or failed is read
// again by the caller when it gets there, so the file's end, a file that grows or shrinks while it is
// read and a failed read are seen as they are at that moment, as one read after the other would see
// them. Anything else (a pipe, a device), or a host where no thread can be
// started, is read in the caller's thread.
//
// Each read lands at an address that lies as far into its page as its file position does into the
// file's page: on some hosts the system's copy runs slower when the destination lies a few characters
// past the source within the page, as a block from the allocator does. 2.2 GB: 0.27 s so, 1.0-1.34 s
// 16 characters off (bench/NOTES.md).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct ReadAhead;  // the helper threads and what they share with the caller
// Stops the helpers, waits for them, and frees what they share.
struct StopReadAhead {
  void operator()(ReadAhead* ahead) const;
};

// The chunks in flight: one the caller holds, the rest read ahead.
inline constexpr int kChunkSlots = 6;

struct FileChunks {
  int fd = -1;
  size_t chunkSize = 0;
  size_t alignment = 1;  // the page, for the program's chunks; smaller for small (test) chunks
  size_t slotBytes = 0;  // room for the carried characters, the alignment and a chunk
  std::unique_ptr<char[]> storage;
  char* slots = nullptr;  // kChunkSlots slots of slotBytes, each starting on `alignment`
  bool seekable = false;
  int64_t nextPosition = 0;  // the file position of the next chunk
  int64_t nextIndex = 0;     // the index of the next chunk, from 0
  int error = 0;             // the system's error number of a failed read; 0 while every read succeeded
  std::unique_ptr<ReadAhead, StopReadAhead> ahead;  // null once the caller reads for itself
};

// Starts reading `fd` from its current position in chunks of `chunkSize` characters.
void openFileChunks(FileChunks& chunks, int fd, size_t chunkSize);

// Stops the helpers and frees the slots; the file itself stays open.
void closeFileChunks(FileChunks& chunks);

// The next chunk, with the `carryLength` characters at `carry` (which may lie in the chunk held so
// far, given up by this call) copied right before it: `block` then shows the carried characters
// followed by the chunk's. Returns how many characters the chunk added: 0 at the end of the file or
// at a failed read (then `error` says why), when `block` is left as it was.
size_t nextChunk(FileChunks& chunks, const char* carry, size_t carryLength, char*& block);
