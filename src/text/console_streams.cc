#include "text/console_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool holdMissingConsoleStreams(int& stream, std::string& reason) {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int standIn = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (standIn == fd) continue;
    // The lowest free number is this one, as the streams below it are held: a stand-in elsewhere
    // would leave the stream free.
    const int failure = errno;
    if (standIn >= 0) close(standIn);
    stream = fd;
    reason = std::strerror(failure);
    return false;
  }
  return true;
}
