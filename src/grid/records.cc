#include "grid/records.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "grid/geometry.h"
#include "text/io_error.h"

namespace {

// A mapped file that is cut short while it is read (a download started over beside the run) takes
// away characters the window still shows, and touching them raises SIGBUS. That is a failed read
// like any other: the run ends in the error end. The report is made from the signal handler, which
// is sound here because it is only made for a fault at an address of the window, which only the
// reader's own scans touch. Any other SIGBUS (sent by another process, or a fault elsewhere) takes
// its default action, as it does while no file is mapped.
std::string_view mappedFileName;
const char* mappedFrom = nullptr;  // the reservation the windows are mapped into
const char* mappedTo = nullptr;
void onCutShort(int, siginfo_t* info, void*) {
  const char* const address = static_cast<const char*>(info->si_addr);
  if (info->si_code > 0 && address >= mappedFrom && address < mappedTo) {
    ioErrorEnd("reading", mappedFileName, "the file was cut short while it was read");
  }
  std::signal(SIGBUS, SIG_DFL);
  if (info->si_code <= 0) raise(SIGBUS);  // sent: delivered again once the handler returns
  // a fault: the faulting access is made again on return and now takes the default action
}
void watchWindow(const RecordReader& r) {
  mappedFileName = r.fileName;
  mappedFrom = r.reservation;
  mappedTo = r.reservation + r.reservationBytes;
  struct sigaction action {};
  action.sa_sigaction = onCutShort;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, nullptr);
}

int64_t alignDown(int64_t position, size_t alignment) {
  return position & ~static_cast<int64_t>(alignment - 1);
}

bool mapWindow(RecordReader& r, int64_t start, int64_t end) {
  return mmap(r.window, static_cast<size_t>(end - start), PROT_READ, MAP_PRIVATE | MAP_FIXED, r.fd, start) != MAP_FAILED;
}

// Moves the window on so that it starts at or just before the first unread character and reaches
// as far past it as it can. Returns false when no character beyond the unread ones remains (the end
// of the file, which is measured again in case the file has grown).
bool slideWindow(RecordReader& r) {
  const int64_t unread = r.blockStart + static_cast<int64_t>(r.head);
  const int64_t known = r.blockStart + static_cast<int64_t>(r.tail);
  if (known >= r.fileSize) {
    struct stat status;
    if (fstat(r.fd, &status) != 0) ioErrorEndErrno("reading", r.fileName, errno);
    if (status.st_size <= known) {
      r.endOfFile = true;
      return false;
    }
    r.fileSize = status.st_size;
  }
  const int64_t start = alignDown(unread, r.windowAlignment);
  const int64_t end = std::min<int64_t>(r.fileSize, start + static_cast<int64_t>(r.windowSize));
  if (!mapWindow(r, start, end)) ioErrorEndErrno("reading", r.fileName, errno);
  r.windowStart = start;
  r.blockStart = unread;
  r.block = r.window + (unread - start);
  r.capacity = r.windowSize - static_cast<size_t>(unread - start);
  r.head = 0;
  r.tail = static_cast<size_t>(end - unread);
  r.bytesRead = end;
  return end > known;
}

// Reads more of the file into the free end of the block, first moving the unread characters to its
// start (or, for a mapped file, moves the window on). Returns false when nothing more could be read
// (the end of the file).
bool fill(RecordReader& r) {
  if (r.endOfFile) return false;
  if (r.mapped) return slideWindow(r);
  if (r.head > 0) {
    std::memmove(r.block, r.block + r.head, r.tail - r.head);
    r.tail -= r.head;
    r.head = 0;
  }
  for (;;) {
    const ssize_t n = read(r.fd, r.block + r.tail, r.capacity - r.tail);
    if (n > 0) {
      r.tail += static_cast<size_t>(n);
      r.bytesRead += n;
      return true;
    }
    if (n == 0) {
      r.endOfFile = true;
      return false;
    }
    if (errno != EINTR) ioErrorEndErrno("reading", r.fileName, errno);
  }
}

// The unread characters fill all the block can show, so a record that goes on beyond them has to be
// taken in pieces.
bool blockFull(const RecordReader& r) {
  if (!r.mapped) return r.head == 0 && r.tail == r.capacity;
  const int64_t unread = r.blockStart + static_cast<int64_t>(r.head);
  return alignDown(unread, r.windowAlignment) + static_cast<int64_t>(r.windowSize) <=
         r.blockStart + static_cast<int64_t>(r.tail);
}

// Copies the characters of a record into `out` as they read, until `out` holds `limit` characters.
// `length` carries the characters already there, so a record can be fed in pieces.
void normalise(const char* raw, size_t rawLength, char* out, size_t limit, size_t& length) {
  for (size_t i = 0; i < rawLength && length < limit; ++i) {
    const char c = raw[i];
    if (c == '\r') continue;
    if (c == '\t') {
      size_t blanks = 8 - length % 8;
      if (blanks > limit - length) blanks = limit - length;
      std::memset(out + length, ' ', blanks);
      length += blanks;
      continue;
    }
    out[length++] = c;
  }
}

// The prefix of a record that lies whole in the block, without its line feed.
std::string_view settle(RecordReader& r, const char* raw, size_t rawLength) {
  // A carriage return before the line feed is the common line end of some files; dropping it here
  // keeps such records in place.
  while (rawLength > 0 && raw[rawLength - 1] == '\r') --rawLength;
  const size_t shown = rawLength < r.prefixLength ? rawLength : r.prefixLength;
  if (std::memchr(raw, '\r', shown) == nullptr && std::memchr(raw, '\t', shown) == nullptr) {
    return {raw, shown};
  }
  size_t length = 0;
  normalise(raw, rawLength, r.prefix, r.prefixLength, length);
  return {r.prefix, length};
}

// A record longer than the block: its prefix is normalised piece by piece as the blocks go by, the
// rest is only searched for the line feed.
std::string_view longRecord(RecordReader& r) {
  size_t length = 0;
  for (;;) {
    const char* start = r.block + r.head;
    const size_t available = r.tail - r.head;
    const char* end = static_cast<const char*>(std::memchr(start, '\n', available));
    const size_t piece = end != nullptr ? static_cast<size_t>(end - start) : available;
    normalise(start, piece, r.prefix, r.prefixLength, length);
    if (end != nullptr) {
      r.head = static_cast<size_t>(end - r.block) + 1;
      break;
    }
    r.head = r.tail;
    if (!fill(r)) break;  // the file ends inside the record: it is the last record
  }
  return {r.prefix, length};
}

}  // namespace

void openRecordReader(RecordReader& reader, int fd, std::string_view fileName, size_t prefixLength,
                      size_t blockSize, size_t windowSize) {
  reader = RecordReader{};
  reader.fd = fd;
  reader.fileName = fileName;
  reader.prefixLength = prefixLength;
  reader.prefix = static_cast<char*>(std::malloc(prefixLength > 0 ? prefixLength : 1));
  if (reader.prefix == nullptr) ioErrorEndErrno("allocating", "room to read the data file", ENOMEM);

  struct stat status;
  const off_t position = lseek(fd, 0, SEEK_CUR);
  if (windowSize > 0 && position >= 0 && fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    reader.windowAlignment = windowSize >= 4 * kHugePage ? kHugePage : page;
    reader.windowSize = std::max((windowSize + page - 1) / page * page, 2 * reader.windowAlignment);
    reader.reservationBytes = reader.windowSize + reader.windowAlignment;
    void* const reservation =
        mmap(nullptr, reader.reservationBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reservation != MAP_FAILED) {
      reader.mapped = true;
      reader.reservation = static_cast<char*>(reservation);
      const uintptr_t aligned = (reinterpret_cast<uintptr_t>(reservation) + reader.windowAlignment - 1) &
                                ~static_cast<uintptr_t>(reader.windowAlignment - 1);
      reader.window = reinterpret_cast<char*>(aligned);
      reader.block = reader.window;
      reader.blockStart = position;
      reader.windowStart = position;
      reader.fileSize = status.st_size;
      // Whether the system can map the file at all shows at once; if it cannot, the file is read.
      const int64_t start = alignDown(position, reader.windowAlignment);
      if (mapWindow(reader, start, start + static_cast<int64_t>(reader.windowAlignment))) {
        watchWindow(reader);
        return;
      }
      munmap(reader.reservation, reader.reservationBytes);
      reader.mapped = false;
      reader.reservation = nullptr;
    }
  }
  reader.capacity = blockSize;
  reader.block = static_cast<char*>(std::malloc(blockSize));
  if (reader.block == nullptr) ioErrorEndErrno("allocating", "room to read the data file", ENOMEM);
  // The file is read once from start to end; the system may read ahead generously.
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

void closeRecordReader(RecordReader& reader) {
  if (reader.mapped) {
    std::signal(SIGBUS, SIG_DFL);  // the file is no longer read
    mappedFrom = mappedTo = nullptr;
    munmap(reader.reservation, reader.reservationBytes);
  } else {
    std::free(reader.block);
  }
  std::free(reader.prefix);
  reader.reservation = nullptr;
  reader.mapped = false;
  reader.block = nullptr;
  reader.prefix = nullptr;
  reader.capacity = reader.prefixLength = 0;
  reader.head = reader.tail = 0;
}

bool skipRecords(RecordReader& r, int64_t count) {
  bool partial = false;  // characters of the current record have gone by in an earlier block
  while (count > 0) {
    const char* start = r.block + r.head;
    const char* end = static_cast<const char*>(std::memchr(start, '\n', r.tail - r.head));
    if (end != nullptr) {
      r.head = static_cast<size_t>(end - r.block) + 1;
      partial = false;
      --count;
      continue;
    }
    if (r.tail > r.head) partial = true;
    r.head = r.tail;
    if (!fill(r)) {
      // A last record without its line feed still counts.
      if (partial) --count;
      return count == 0;
    }
  }
  return true;
}

bool nextRecord(RecordReader& r, std::string_view& record, bool& raw) {
  size_t searched = 0;  // characters after head already known to hold no line feed
  raw = true;
  for (;;) {
    const char* start = r.block + r.head;
    const size_t available = r.tail - r.head;
    const char* end = static_cast<const char*>(std::memchr(start + searched, '\n', available - searched));
    if (end != nullptr) {
      r.head = static_cast<size_t>(end - r.block) + 1;
      record = {start, static_cast<size_t>(end - start)};
      return true;
    }
    searched = available;
    if (blockFull(r)) {
      record = longRecord(r);
      raw = false;
      return true;
    }
    if (!fill(r)) {
      if (r.tail == r.head) return false;
      // A last record without its line feed.
      record = {r.block + r.head, r.tail - r.head};
      r.head = r.tail;
      return true;
    }
  }
}

std::string_view recordPrefix(RecordReader& r, std::string_view raw) { return settle(r, raw.data(), raw.size()); }

bool nextRecordPrefix(RecordReader& r, std::string_view& record) {
  bool raw = false;
  if (!nextRecord(r, record, raw)) return false;
  if (raw) record = settle(r, record.data(), record.size());
  return true;
}
