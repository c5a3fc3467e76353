// Arbitrary bytes as console lines through the coordinate answer path (8-column buffer, decimal
// point rule, real conversion), the year read and the confirmation read.
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "dialog/answers.h"

namespace {

int memoryFile(const uint8_t* data, size_t size, std::string_view tail) {
  const int fd = memfd_create("fuzz-console", 0);
  if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
  if (write(fd, tail.data(), tail.size()) != static_cast<ssize_t>(tail.size())) std::abort();
  lseek(fd, 0, SEEK_SET);
  return fd;
}

// Whether reading has not yet gone past the fuzzer's own bytes.
bool fuzzBytesLeft(const Console& console, size_t size) {
  const off_t readSoFar = lseek(console.inFd, 0, SEEK_CUR);
  return static_cast<size_t>(readSoFar - (console.inLength - console.inPos)) < size;
}

std::string confirmingLines() {
  std::string lines = "\n";
  for (int i = 0; i < 200; ++i) lines += "T\n";
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto state = std::make_unique<RunState>();
  Console& console = state->files.console;
  // Lines that answer any read after the fuzzer's bytes, so no read meets the end of input.
  static const std::string tail = confirmingLines();
  console.inFd = memoryFile(data, size, tail);
  console.inPos = console.inLength = 0;
  console.inEnded = false;
  console.out.fd = -1;

  for (int round = 0; round < 64; ++round) {
    // Coordinate: a line into the 8-column buffer; only an answer with a point is converted.
    if (!fuzzBytesLeft(console, size)) break;
    readAnswer(*state);
    for (char c : state->answerBuffer.chars) {
      if (c == '\t' || c == '\r' || c == '\n') std::abort();  // lines hold expanded, displayed columns only
    }
    const bool point = answerHasDecimalPoint(*state);
    if (point != (std::memchr(state->answerBuffer.chars, '.', 8) != nullptr)) std::abort();
    std::string_view value;
    if (point && firstFreeFormValue(view(state->answerBuffer), value)) {
      float converted = 0.0f;
      if (value.empty() || value.size() > 8) std::abort();
      convertReal(value, converted);
    }
    if (!fuzzBytesLeft(console, size)) break;
    int32_t year = 12345;
    readYear(*state, year);
    if (year != 12345 && (year < -999 || year > 9999)) std::abort();
    if (!fuzzBytesLeft(console, size)) break;
    readConfirmation(*state);
  }
  close(console.inFd);
  return 0;
}
