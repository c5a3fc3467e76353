// One run at a time in an output folder: two runs writing into one folder would leave files of both
// and the manifest of one. The lock is an exclusive flock on a file in the folder, held for the whole
// run and removed at its end.
#pragma once

#include <string>

inline constexpr const char* kOutputLockName = ".gridsifter-lock";

struct OutputLock {
  int fd = -1;
  std::string path;  // made before the lock is taken and never changed: a signal handler may read it

  OutputLock() = default;
  OutputLock(const OutputLock&) = delete;
  OutputLock& operator=(const OutputLock&) = delete;
  ~OutputLock();
};

// Takes the lock of the existing folder `outDir` without waiting. False with `error` set when another
// run holds it, or the lock file cannot be made. A file system without locks lets the run go on.
bool takeOutputLock(OutputLock& lock, const std::string& outDir, std::string& error);

// Removes the lock file, then lets go of the lock.
void releaseOutputLock(OutputLock& lock);
