#include "text/buffered_writer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// A stream a parent left in non-blocking mode: wait until it takes more, then try again.
void waitUntilWritable(int fd) {
  struct pollfd ready = {fd, POLLOUT, 0};
  while (poll(&ready, 1, -1) < 0 && errno == EINTR) {
  }
}

// Writes out the buffer; what could not be written is dropped, so nothing is tried twice.
void writeOut(BufferedWriter& w) {
  size_t done = 0;
  while (!failed(w) && done < w.used) {
    const ssize_t n = write(w.fd, w.buffer.get() + done, w.used - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        waitUntilWritable(w.fd);
        continue;
      }
      failWriterErrno(w, "writing", errno);
      break;
    }
    done += static_cast<size_t>(n);
    w.written += n;
  }
  w.used = 0;
  if (!failed(w) && w.cutAtFirstWrite && !w.reachedFile && w.written > 0) {
    // The first output of this run: whatever an earlier run left beyond it is cut away. Only a
    // regular file has a length to cut.
    w.reachedFile = true;
    struct stat status;
    if (fstat(w.fd, &status) == 0 && S_ISREG(status.st_mode) && ftruncate(w.fd, w.written) != 0) {
      failWriterErrno(w, "writing", errno);
    }
  }
}

void allocate(BufferedWriter& w, size_t capacity) {
  w.buffer = std::make_unique_for_overwrite<char[]>(capacity);
  w.capacity = capacity;
  w.used = 0;
}

}  // namespace

BufferedWriter::~BufferedWriter() {
  if (fd >= 0 && ownsFd) close(fd);
}

void failWriter(BufferedWriter& w, const char* operation, std::string_view reason) {
  if (failed(w)) return;
  w.failedOperation = operation;
  w.reason = reason;
}

void failWriterErrno(BufferedWriter& w, const char* operation, int errorNumber) {
  failWriter(w, operation, std::strerror(errorNumber));
}

bool createWriter(BufferedWriter& w, const std::string& path, size_t capacity) {
  w.name = path;
  w.ownsFd = true;
  w.fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (w.fd < 0) {
    failWriterErrno(w, "creating", errno);
    return false;
  }
  // A new file holds nothing to cut away.
  w.reachedFile = true;
  allocate(w, capacity);
  return true;
}

void attachWriter(BufferedWriter& w, int fd, std::string name, size_t capacity) {
  w.fd = fd;
  w.ownsFd = false;
  w.name = std::move(name);
  w.reachedFile = true;
  w.capacity = capacity;  // the buffer is made at the first write
}

char* reserve(BufferedWriter& w, size_t length) {
  if (w.readOnly) failWriter(w, "writing", "File not open for writing");
  if (w.buffer == nullptr) allocate(w, std::max(length, w.capacity > 0 ? w.capacity : kWriterBufferSize));
  if (w.used + length > w.capacity) {
    writeOut(w);
    if (length > w.capacity) allocate(w, length);
  }
  return w.buffer.get() + w.used;
}

void commit(BufferedWriter& w, size_t length) {
  w.used += length;
  // The first record of a reused file goes out at once, so the file is cut right after it.
  if (!w.reachedFile) writeOut(w);
}

void append(BufferedWriter& w, std::string_view text) {
  char* const at = reserve(w, text.size());
  std::memcpy(at, text.data(), text.size());
  commit(w, text.size());
}

bool flush(BufferedWriter& w) {
  writeOut(w);
  return !failed(w);
}

bool closeWriter(BufferedWriter& w) {
  if (w.fd < 0) return !failed(w);
  writeOut(w);
  if (w.ownsFd) {
    const int fd = w.fd;
    w.fd = -1;
    if (close(fd) != 0) failWriterErrno(w, "closing", errno);
  }
  w.buffer.reset();
  w.capacity = 0;
  return !failed(w);
}

std::string writerError(const BufferedWriter& w) {
  return std::string(w.failedOperation != nullptr ? w.failedOperation : "writing") + " " + w.name + ": " + w.reason;
}

bool writeNewFile(const std::string& path, std::string_view text, std::string& error) {
  BufferedWriter file;
  if (createWriter(file, path, std::min(text.size() + 1, kWriterBufferSize))) append(file, text);
  if (closeWriter(file)) return true;
  error = writerError(file);
  return false;
}
