/*
 * Buffered writer over a raw file descriptor: text is gathered in a heap buffer, writeOut empties
 * it with write calls, and closeTextFile flushes, closes and frees. The first error is kept in the
 * TextFile and later ones are ignored. After that error writeOut drops buffered bytes instead of
 * writing them, so callers may keep appending and check once, at close.
 */
#include "extract/text_file.h"

#include "text/io_error.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Large blocks keep system calls rare on files of hundreds of megabytes.
constexpr size_t kTextBufferSize = size_t{1} << 20;

// Only the first failure is kept, so textFileError reports the cause rather than a later
// consequence.
void fail(TextFile& file, const char* operation, int error) {
  if (file.error != 0) return;
  file.error = error;
  file.failedOperation = operation;
}

void writeOut(TextFile& file) {
  if (file.error == 0) {
    size_t done = 0;
    while (done < file.used) {
      // write may take fewer bytes than asked for; the loop resumes at `done`, and EINTR retries
      // the same chunk.
      const ssize_t n = write(file.fd, file.buffer + done, file.used - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        fail(file, "writing", errno);
        break;
      }
      done += static_cast<size_t>(n);
      file.written += n;
    }
  }
  // The buffer is emptied even after a failure, so a failed file discards its text instead of
  // growing.
  file.used = 0;
}

}  // namespace

bool createTextFile(TextFile& file, const std::string& path) {
  file.path = path;
  file.used = 0;
  file.written = 0;
  file.error = 0;
  // O_EXCL makes creation fail when the path already exists, so an existing file is never
  // overwritten.
  file.fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (file.fd < 0) {
    fail(file, "creating", errno);
    return false;
  }
  file.buffer = static_cast<char*>(std::malloc(kTextBufferSize));
  if (file.buffer == nullptr) {
    fail(file, "creating", ENOMEM);
    close(file.fd);
    file.fd = -1;
    return false;
  }
  file.capacity = kTextBufferSize;
  return true;
}

char* reserveText(TextFile& file, size_t length) {
  if (file.used + length > file.capacity) {
    writeOut(file);
    // A request larger than the whole buffer grows it to exactly that length after the flush: 3 MB
    // reserved against the 1 MB buffer gives a 3 MB buffer filled from its start. A failed growth
    // is reported through ioErrorEndErrno.
    if (length > file.capacity) {
      char* const larger = static_cast<char*>(std::realloc(file.buffer, length));
      if (larger == nullptr) ioErrorEndErrno("allocating", "room for a line of " + file.path, ENOMEM);
      file.buffer = larger;
      file.capacity = length;
    }
  }
  return file.buffer + file.used;
}

void appendText(TextFile& file, std::string_view text) {
  char* const at = reserveText(file, text.size());
  std::memcpy(at, text.data(), text.size());
  commitText(file, text.size());
}

// A second call only returns the kept result, since fd is then -1 and the buffer null.
bool closeTextFile(TextFile& file) {
  if (file.fd >= 0) {
    writeOut(file);
    if (close(file.fd) != 0) fail(file, "closing", errno);
    file.fd = -1;
  }
  std::free(file.buffer);
  file.buffer = nullptr;
  file.capacity = 0;
  return file.error == 0;
}

std::string textFileError(const TextFile& file) {
  std::string text = file.failedOperation;
  text.append(" ").append(file.path).append(": ").append(std::strerror(file.error));
  return text;
}
