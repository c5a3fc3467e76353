// The files `gridsifter extract` writes besides the time-series and cell list files: a new file
// written through one large buffer. Failures are kept, not reported: the caller decides the ending.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct TextFile {
  int fd = -1;
  std::string path;
  char* buffer = nullptr;
  size_t used = 0;
  size_t capacity = 0;
  int64_t written = 0;
  int error = 0;              // the first failure's error number, 0 while all went well
  const char* failedOperation = "";  // "creating", "writing" or "closing"
};

// Creates `path`, which must not exist yet (mode 0666 less the file-creation mask). False on failure.
bool createTextFile(TextFile& file, const std::string& path);

// Room for `length` characters at the end of the buffer; commitText then takes the `length` (or
// fewer) characters written there. Once a write has failed, the room is scratch space and nothing
// more reaches the file.
char* reserveText(TextFile& file, size_t length);
inline void commitText(TextFile& file, size_t length) { file.used += length; }

void appendText(TextFile& file, std::string_view text);

// Writes out the buffer and closes the file. False when this or any earlier step failed; the file
// is closed either way.
bool closeTextFile(TextFile& file);

// "writing PATH: REASON" for a failed file.
std::string textFileError(const TextFile& file);
