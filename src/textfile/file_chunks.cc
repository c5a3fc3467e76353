#include "textfile/file_chunks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "textfile/helper_thread.h"

namespace {

// The page size of the hosts the program runs on; a host with larger pages only loses the gain.
constexpr size_t kPageAlignment = 4096;
constexpr int kHelpers = 2;

size_t roundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

// The room before a chunk for the characters carried over from the one before: less than a chunk.
size_t carryRoom(const FileChunks& c) { return roundUp(c.chunkSize, c.alignment); }

// Where chunk `index`, read from `position`, starts in its slot.
char* chunkStart(const FileChunks& c, int64_t index, int64_t position) {
  char* const slot = c.slots + static_cast<size_t>(index % kChunkSlots) * c.slotBytes;
  return slot + carryRoom(c) + (static_cast<uint64_t>(position) & (c.alignment - 1));
}

// Reads a whole chunk at `position`, or what is left of the file: short only at its end or at a
// failed read, which the caller then makes again itself and so learns why.
size_t readWhole(int fd, char* to, size_t size, int64_t position) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = pread(fd, to + got, size - got, static_cast<off_t>(position) + static_cast<off_t>(got));
    if (n > 0) {
      got += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  return got;
}

}  // namespace

struct ReadAhead {
  FileChunks* chunks = nullptr;
  int64_t start = 0;  // the file position of chunk 0
  std::mutex mutex;
  std::condition_variable changed;
  int64_t claimed = 0;   // the next chunk a helper takes
  int64_t released = 0;  // the caller has given up every chunk before this one
  bool stop = false;
  bool ended = false;  // a chunk came short, empty or failed: there is nothing beyond it to read ahead
  struct Done {
    bool ready = false;
    size_t length = 0;
  } done[kChunkSlots];
  pthread_t threads[kHelpers] = {};
  int started = 0;
};

namespace {

void* help(void* argument) {
  ReadAhead& a = *static_cast<ReadAhead*>(argument);
  const FileChunks& c = *a.chunks;
  std::unique_lock lock(a.mutex);
  for (;;) {
    a.changed.wait(lock, [&] { return a.stop || a.ended || a.claimed < a.released + kChunkSlots; });
    if (a.stop || a.ended) return nullptr;
    const int64_t index = a.claimed++;
    lock.unlock();
    const int64_t position = a.start + index * static_cast<int64_t>(c.chunkSize);
    const size_t length = readWhole(c.fd, chunkStart(c, index, position), c.chunkSize, position);
    lock.lock();
    a.done[index % kChunkSlots] = {true, length};
    if (length < c.chunkSize) a.ended = true;
    a.changed.notify_all();
  }
}

void startReadAhead(FileChunks& c) {
  auto ahead = std::make_unique<ReadAhead>();
  ahead->chunks = &c;
  ahead->start = c.nextPosition;
  for (int i = 0; i < kHelpers; ++i) {
    if (startHelperThread(ahead->threads[ahead->started], help, ahead.get())) ++ahead->started;
  }
  if (ahead->started > 0) c.ahead.reset(ahead.release());
}

void stopReadAhead(FileChunks& c) { c.ahead.reset(); }

void carryInto(char* chunk, const char* carry, size_t carryLength) {
  if (carryLength > 0) std::memmove(chunk - carryLength, carry, carryLength);
}

// The next chunk from the helpers: 0 when they found it short, empty or failed (the caller reads it
// again itself).
size_t aheadChunk(FileChunks& c, const char* carry, size_t carryLength, char*& block) {
  ReadAhead& a = *c.ahead;
  const int64_t index = c.nextIndex;
  ReadAhead::Done done;
  {
    std::unique_lock lock(a.mutex);
    a.changed.wait(lock, [&] { return a.done[index % kChunkSlots].ready; });
    done = a.done[index % kChunkSlots];
    a.done[index % kChunkSlots].ready = false;
  }
  if (done.length < c.chunkSize) return 0;
  char* const chunk = chunkStart(c, index, c.nextPosition);
  carryInto(chunk, carry, carryLength);
  {
    // The chunk held so far, whose carried characters are now copied, may be read into again.
    const std::lock_guard lock(a.mutex);
    a.released = index;
  }
  a.changed.notify_all();
  block = chunk - carryLength;
  return done.length;
}

// The next chunk, read in the caller's thread: as much as one read gives.
size_t ownChunk(FileChunks& c, const char* carry, size_t carryLength, char*& block) {
  char* const chunk = chunkStart(c, c.nextIndex, c.nextPosition);
  for (;;) {
    const ssize_t n = c.seekable ? pread(c.fd, chunk, c.chunkSize, static_cast<off_t>(c.nextPosition))
                                 : read(c.fd, chunk, c.chunkSize);
    if (n > 0) {
      carryInto(chunk, carry, carryLength);
      block = chunk - carryLength;
      return static_cast<size_t>(n);
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) c.error = errno;
    return 0;
  }
}

}  // namespace

void StopReadAhead::operator()(ReadAhead* ahead) const {
  {
    const std::lock_guard lock(ahead->mutex);
    ahead->stop = true;
  }
  ahead->changed.notify_all();
  for (int i = 0; i < ahead->started; ++i) pthread_join(ahead->threads[i], nullptr);
  delete ahead;
}

void openFileChunks(FileChunks& c, int fd, size_t chunkSize) {
  c = FileChunks{};
  c.fd = fd;
  c.chunkSize = chunkSize > 0 ? chunkSize : 1;
  // Small chunks (the tests') get small alignments, so that they move their characters as the
  // program's chunks do.
  while (c.alignment < kPageAlignment && c.alignment * 32 <= c.chunkSize) c.alignment *= 2;
  c.slotBytes = carryRoom(c) + c.alignment + roundUp(c.chunkSize, c.alignment);
  c.storage = std::make_unique_for_overwrite<char[]>(kChunkSlots * c.slotBytes + c.alignment);
  const uintptr_t storage = reinterpret_cast<uintptr_t>(c.storage.get());
  c.slots = c.storage.get() + (c.alignment - storage % c.alignment) % c.alignment;

  const off_t position = lseek(fd, 0, SEEK_CUR);
  struct stat status {};
  c.seekable = position >= 0 && fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  c.nextPosition = position > 0 ? position : 0;
  // The file is read once from start to end; the system may read ahead generously.
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  if (c.seekable && status.st_size - c.nextPosition > static_cast<off_t>(c.chunkSize)) startReadAhead(c);
}

void closeFileChunks(FileChunks& c) {
  stopReadAhead(c);
  c.storage.reset();
  c.slots = nullptr;
}

size_t nextChunk(FileChunks& c, const char* carry, size_t carryLength, char*& block) {
  size_t added = 0;
  if (c.ahead) {
    added = aheadChunk(c, carry, carryLength, block);
    // The helpers stop at a chunk that came short, empty or failed; from there on the caller reads,
    // so that it sees the file as it is now.
    if (added == 0) stopReadAhead(c);
  }
  if (added == 0) added = ownChunk(c, carry, carryLength, block);
  if (added == 0) return 0;
  ++c.nextIndex;
  c.nextPosition += static_cast<int64_t>(added);
  return added;
}
