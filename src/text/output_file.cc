#include "text/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "text/close_quietly.h"
#include "text/io_error.h"

namespace {

// Large blocks keep the number of system calls small on a file of hundreds of megabytes.
constexpr size_t kBufferSize = size_t{1} << 20;

// Writes out the buffer; returns 0 or the system's error number.
int writeOut(OutputFile& file) {
  size_t done = 0;
  while (done < file.used) {
    const ssize_t n = write(file.fd, file.buffer + done, file.used - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<size_t>(n);
    file.written += n;
  }
  file.used = 0;
  if (!file.reachedFile && file.written > 0) {
    // The first output of this run: whatever an earlier run left beyond it is cut away. Only a
    // regular file has a length to cut.
    file.reachedFile = true;
    struct stat status;
    if (fstat(file.fd, &status) == 0 && S_ISREG(status.st_mode) && ftruncate(file.fd, file.written) != 0) {
      return errno;
    }
  }
  return 0;
}

void flushOrFail(OutputFile& file) {
  if (const int error = writeOut(file)) {
    file.used = 0;  // what could not be written is not tried again by the error end
    ioErrorEndErrno("writing", file.name, error);
  }
}

}  // namespace

void openOutputFile(OutputFile& file, std::string_view name) {
  const size_t length = std::min(name.size(), sizeof file.name - 1);
  std::memcpy(file.name, name.data(), length);
  file.name[length] = '\0';
  int fd = open(file.name, O_RDWR | O_CREAT | O_CLOEXEC, 0664);
  bool writable = true;
  if (fd < 0) {
    const int error = errno;
    // An existing file that may only be read is still opened; writing to it fails later.
    if (error == EACCES || error == EPERM || error == EROFS) {
      fd = open(file.name, O_RDONLY | O_CLOEXEC);
      writable = false;
    }
    if (fd < 0) ioErrorEndErrno("opening", file.name, error);
  }
  file.fd = fd;
  file.writable = writable;
  file.reachedFile = false;
  file.used = 0;
  file.written = 0;
  if (writable) {
    file.buffer = static_cast<char*>(std::malloc(kBufferSize));
    if (file.buffer == nullptr) ioErrorEndErrno("opening", file.name, ENOMEM);
    file.capacity = kBufferSize;
  }
}

char* reserveRecord(OutputFile& file, size_t maxLength) {
  if (!file.writable) ioErrorEnd("writing", file.name, kNotOpenForWriting);
  if (file.used + maxLength > file.capacity) flushOrFail(file);
  return file.buffer + file.used;
}

void commitRecord(OutputFile& file, size_t length) {
  file.used += length;
  if (!file.reachedFile) flushOrFail(file);
}

namespace io_detail {
void closeQuietly(OutputFile& file) {
  if (file.fd < 0) return;
  if (file.writable) writeOut(file);
  close(file.fd);
  file.fd = -1;
}
}  // namespace io_detail

void closeOutputFile(OutputFile& file) {
  if (file.fd < 0) return;
  if (file.writable) flushOrFail(file);
  const int fd = file.fd;
  file.fd = -1;
  std::free(file.buffer);
  file.buffer = nullptr;
  if (close(fd) != 0) ioErrorEndErrno("closing", file.name, errno);
}
