#include "commit/output_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Whether `fd` is still the file at `path`: a run that ends removes its lock file, so a file opened
// just before that is a dead one, and locking it would let two runs in.
bool stillThere(int fd, const std::string& path) {
  struct stat open, named;
  return fstat(fd, &open) == 0 && stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

}  // namespace

OutputLock::~OutputLock() { releaseOutputLock(*this); }

bool takeOutputLock(OutputLock& lock, const std::string& outDir, std::string& error) {
  lock.path = outDir + "/" + kOutputLockName;
  for (;;) {
    const int fd = open(lock.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
      error = "cannot make the lock file " + lock.path + ": " + std::strerror(errno);
      return false;
    }
    int locked;
    while ((locked = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked != 0 && errno == EWOULDBLOCK) {
      close(fd);
      error = "another run of gridsifter extract is writing into " + outDir + " (it holds " + lock.path +
              "); run one at a time per output folder";
      return false;
    }
    // Without locks on this file system (ENOLCK) the run goes on unguarded, as it would anywhere else.
    if (locked != 0 || stillThere(fd, lock.path)) {
      lock.fd = fd;
      return true;
    }
    close(fd);
  }
}

void releaseOutputLock(OutputLock& lock) {
  if (lock.fd < 0) return;
  // Removed while still held: a run that opens it meanwhile finds it gone and makes a new one.
  unlink(lock.path.c_str());
  close(lock.fd);
  lock.fd = -1;
}
