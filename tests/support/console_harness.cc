/*
 * Gives a RunState a console backed by two memory files, so phases can be run inside the test
 * process. The constructor fills the input file, creates an empty output file and attaches the
 * files. The destructor closes both and detaches. output() reads back everything written so far.
 */
#include "support/console_harness.h"

#include <sys/mman.h>
#include <unistd.h>

namespace {
int memoryFile(std::string_view content) {
  const int fd = memfd_create("console", 0);
  // The content is written, then the offset is rewound so the first read starts at byte 0; a short
  // write returns -1.
  if (!content.empty() && write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) return -1;
  lseek(fd, 0, SEEK_SET);
  return fd;
}
}  // namespace

ConsoleHarness::ConsoleHarness(std::string_view input) : state(std::make_unique<RunState>()) {
  state->files.console.inFd = memoryFile(input);
  state->files.console.out.fd = memoryFile({});
  attachRunFiles(&state->files);
}

ConsoleHarness::~ConsoleHarness() {
  close(state->files.console.inFd);
  close(state->files.console.out.fd);
  attachRunFiles(nullptr);
}

std::string ConsoleHarness::output() const {
  const int fd = state->files.console.out.fd;
  // Seeking to the end gives the size. pread from offset 0 leaves the offset at the end, so later
  // writes append.
  std::string text(static_cast<size_t>(lseek(fd, 0, SEEK_END)), '\0');
  if (!text.empty() && pread(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) text.clear();
  return text;
}
