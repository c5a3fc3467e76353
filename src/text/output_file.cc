#include "text/output_file.h"

#include <fcntl.h>
#include <sys/file.h>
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

void setName(OutputFile& file, std::string_view name) {
  const size_t length = std::min(name.size(), sizeof file.name - 1);
  std::memcpy(file.name, name.data(), length);
  file.name[length] = '\0';
}

void startOutput(OutputFile& file, int fd, bool writable, bool reachedFile) {
  file.fd = fd;
  file.writable = writable;
  file.reachedFile = reachedFile;
  file.used = 0;
  file.written = 0;
  if (writable) {
    file.buffer = static_cast<char*>(std::malloc(kBufferSize));
    if (file.buffer == nullptr) ioErrorEndErrno("allocating", "an output buffer", ENOMEM);
    file.capacity = kBufferSize;
  }
}

}  // namespace

void openOutputFile(OutputFile& file, std::string_view name) {
  setName(file, name);
  // A FIFO (or another special file that is not a character device) is opened for writing only: as
  // its own reader the program would never see its real reader go away. Opening waits for a reader.
  struct stat existing;
  const bool special = stat(file.name, &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISCHR(existing.st_mode);
  int fd = open(file.name, (special ? O_WRONLY : O_RDWR) | O_CREAT | O_CLOEXEC, 0664);
  bool writable = true;
  if (fd < 0) {
    const int error = errno;
    // An existing file that may only be read is still opened (without waiting for a FIFO's other
    // end); writing to it fails later.
    if (error == EACCES || error == EPERM || error == EROFS) {
      fd = open(file.name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      writable = false;
    }
    if (fd < 0) ioErrorEndErrno("opening", file.name, error);
  }
  startOutput(file, fd, writable, false);
}

void createOutputFile(OutputFile& file, std::string_view path) {
  setName(file, path);
  const int fd = open(file.name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) ioErrorEndErrno("creating", file.name, errno);
  // A new file holds nothing to cut away: its first record need not go ahead of the others.
  startOutput(file, fd, true, true);
}

void lockOutputFile(OutputFile& file) {
  struct stat status;
  if (fstat(file.fd, &status) == 0 && S_ISCHR(status.st_mode)) return;  // a device keeps no content to mix
  while (flock(file.fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) ioErrorEnd("opening", file.name, "another run is using it");
    return;  // a file system without locks: the run goes on as before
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
int closeQuietly(OutputFile& file) {
  if (file.fd < 0) return 0;
  const int error = file.writable ? writeOut(file) : 0;
  file.used = 0;
  close(file.fd);
  file.fd = -1;
  return error;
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
