#include "commit/output_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text/shown_text.h"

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
    int fd = open(lock.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    // A lock file another user's run left (killed before it could remove it) may be one this user can
    // only read: that is enough to lock it, and so to take it over once no run holds it.
    if (fd < 0 && errno == EACCES) fd = open(lock.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
      const int reason = errno;
      struct stat status;
      if (reason == EACCES && lstat(lock.path.c_str(), &status) == 0) {
        error = "cannot open the lock file " + shownPath(lock.path) + ": " + std::strerror(reason) +
                "; it belongs to the user with the id " + std::to_string(status.st_uid) +
                ", whose run made it. If no run is writing into " + shownPath(outDir) +
                ", that run was stopped before it could remove the file: remove it and run again";
      } else {
        error = "cannot make the lock file " + shownPath(lock.path) + ": " + std::strerror(reason);
      }
      return false;
    }
    // Readable by every user, whatever the creation mask, so that a run of another user can take it
    // over should this run be killed before it removes it.
    struct stat own;
    if (fstat(fd, &own) == 0 && own.st_uid == geteuid() && (own.st_mode & 0444) != 0444) fchmod(fd, 0644);
    int locked;
    while ((locked = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked != 0 && errno == EWOULDBLOCK) {
      close(fd);
      error = "another run of gridsifter extract is writing into " + shownPath(outDir) + " (it holds " +
              shownPath(lock.path) + "); run one at a time per output folder";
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
