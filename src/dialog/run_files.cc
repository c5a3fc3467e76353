#include "dialog/run_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "dialog/run_ending.h"

// An output file is reused without being emptied: it is opened for reading and writing, or created
// (mode 0664 less the file-creation mask). A FIFO (or another special file that is not a character
// device) is opened for writing only: as its own reader the program would never see its real reader
// go away; opening it waits for a reader. An existing file that may only be read is still opened
// (without waiting for a FIFO's other end), and its first write fails.
void openOutputFile(BufferedWriter& file, std::string_view name) {
  file.name = std::string(name);
  struct stat existing;
  const bool special =
      stat(file.name.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISCHR(existing.st_mode);
  int fd = open(file.name.c_str(), (special ? O_WRONLY : O_RDWR) | O_CREAT | O_CLOEXEC, 0664);
  if (fd < 0) {
    const int error = errno;
    if (error == EACCES || error == EPERM || error == EROFS) {
      fd = open(file.name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      file.readOnly = true;
    }
    if (fd < 0) ioErrorEndErrno("opening", file.name, error);
  }
  file.fd = fd;
  file.cutAtFirstWrite = true;
}

// Two runs in one folder would mix their records in the same files: an exclusive lock (flock, without
// waiting) on each output file turns the second run away. Character devices are not locked, and a
// file system without locks lets the run go on as before.
void lockOutputFile(const BufferedWriter& file) {
  struct stat status;
  if (fstat(file.fd, &status) == 0 && S_ISCHR(status.st_mode)) return;  // a device keeps no content to mix
  while (flock(file.fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) ioErrorEnd("opening", file.name, "another run is using it");
    return;
  }
}

void closeOutputFile(BufferedWriter& file) {
  if (!closeWriter(file)) ioErrorEndFor(file);
}
