/*
 * Reads a file whole into a string in 64 KiB blocks and checks each block as it arrives. A NUL
 * byte, a line past kInputLineLimit or a size past kInputFileLimit ends the read early, and any
 * failure leaves the text empty.
 */
#include "cli/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Whole gibibytes print as GiB, and any other size prints as whole mebibytes rounded down: 1<<30
// gives "1 GiB" and 1<<20 gives "1 MiB".
std::string bytesText(int64_t bytes) {
  return bytes % (int64_t{1} << 30) == 0 ? std::to_string(bytes >> 30) + " GiB" : std::to_string(bytes >> 20) + " MiB";
}

// Checks the characters just read, text[from, end): a NUL byte, or a line that grows past the limit.
bool checkRead(const std::string& text, size_t from, InputLines lines, int64_t& line, int64_t& lineStart,
               std::string& problem) {
  if (const void* nul = std::memchr(text.data() + from, '\0', text.size() - from)) {
    problem = "it holds a NUL byte (at byte " + std::to_string(static_cast<const char*>(nul) - text.data() + 1) +
              "), which no text file holds";
    return false;
  }
  if (lines == InputLines::Any) return true;
  // `line` and `lineStart` carry over between calls, so a line split across two blocks is measured
  // from where it began.
  for (size_t at = from; at < text.size();) {
    const void* feed = std::memchr(text.data() + at, '\n', text.size() - at);
    if (feed == nullptr) break;
    at = static_cast<size_t>(static_cast<const char*>(feed) - text.data()) + 1;
    ++line;
    lineStart = static_cast<int64_t>(at);
  }
  // This runs after every block, so an endless line is caught once its unfinished tail passes the
  // limit, not only when it ends.
  if (static_cast<int64_t>(text.size()) - lineStart > kInputLineLimit) {
    problem = "its line " + std::to_string(line) + " goes on for more than " + bytesText(kInputLineLimit) + " (" +
              std::to_string(kInputLineLimit) + " characters), longer than any line of such a file";
    return false;
  }
  return true;
}

}  // namespace

bool readInputFile(const std::string& path, InputLines lines, std::string& text, std::string& problem) {
  text.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    problem = std::string("cannot read it: ") + std::strerror(errno);
    return false;
  }
  struct stat status;
  // For a regular file, fstat's size refuses an oversized file before any byte is read and lets
  // the buffer be reserved once. Pipes and devices are bounded only by the check inside the loop.
  const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  const auto tooLarge = [&] {
    problem = "it is larger than " + bytesText(kInputFileLimit) + ", the most such a file is read to";
    return false;
  };
  if (regular && status.st_size > kInputFileLimit) {
    close(fd);
    return tooLarge();
  }
  if (regular) text.reserve(static_cast<size_t>(status.st_size));
  int64_t line = 1, lineStart = 0;
  constexpr size_t kBlock = 65536;
  bool ok = true;
  for (;;) {
    const size_t before = text.size();
    // The test comes before each read, so the text can pass the limit by at most one block before
    // the read stops.
    if (static_cast<int64_t>(before) > kInputFileLimit) {
      ok = tooLarge();
      break;
    }
    text.resize(before + kBlock);
    const ssize_t got = read(fd, text.data() + before, kBlock);
    // The string is cut back to the bytes actually read, or to its old size on end or error, so a
    // retry after EINTR starts from clean text.
    text.resize(before + (got > 0 ? static_cast<size_t>(got) : 0));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      problem = std::string("cannot read it: ") + std::strerror(errno);
      ok = false;
      break;
    }
    if (got == 0) break;
    if (!checkRead(text, before, lines, line, lineStart, problem)) {
      ok = false;
      break;
    }
  }
  close(fd);
  if (!ok) text.clear();
  return ok;
}
