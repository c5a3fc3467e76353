// Every file and console stream the program writes: one buffer in front of a file descriptor.
//
// Failures are kept, not reported: the first one's operation and reason stay in the writer and every
// later write does nothing, so a writer can be written to without a check after each line; the caller
// asks `failed` where it decides how a run ends. Nothing here ends the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct BufferedWriter {
  int fd = -1;
  bool ownsFd = true;  // a console stream is flushed, never closed
  std::string name;    // names the file in reports: a path, or "standard output"
  std::unique_ptr<char[]> buffer;
  size_t used = 0;
  size_t capacity = 0;
  int64_t written = 0;  // characters that reached the file
  // The dialog's output files are reused without being emptied: the first output of a run goes to
  // the file at once and cuts away whatever an earlier run left beyond it.
  bool cutAtFirstWrite = false;
  bool reachedFile = false;
  // An existing file that could only be opened for reading: its first write fails.
  bool readOnly = false;
  // The first failure: what was being done and why ("writing", "No space left on device").
  const char* failedOperation = nullptr;
  std::string reason;

  BufferedWriter() = default;
  BufferedWriter(const BufferedWriter&) = delete;
  BufferedWriter& operator=(const BufferedWriter&) = delete;
  // Closes the file without writing out what is left: a writer given up on keeps nothing back.
  ~BufferedWriter();
};

// Large blocks keep the number of system calls small on files of hundreds of megabytes.
inline constexpr size_t kWriterBufferSize = size_t{1} << 20;

inline bool failed(const BufferedWriter& w) { return w.failedOperation != nullptr; }

// Keeps the first failure only.
void failWriter(BufferedWriter& w, const char* operation, std::string_view reason);
void failWriterErrno(BufferedWriter& w, const char* operation, int errorNumber);

// Creates `path`, which must not exist yet (mode 0666 less the file-creation mask), for writing.
bool createWriter(BufferedWriter& w, const std::string& path, size_t capacity = kWriterBufferSize);

// Writes to a descriptor that is already open (a console stream); it is never closed here.
void attachWriter(BufferedWriter& w, int fd, std::string name, size_t capacity);

// Room for `length` characters at the end of the buffer; `commit` then takes the characters written
// there. When a write has failed, the room is scratch space and nothing more reaches the file.
char* reserve(BufferedWriter& w, size_t length);
void commit(BufferedWriter& w, size_t length);
void append(BufferedWriter& w, std::string_view text);

// Writes out what is buffered. A stream a parent left in non-blocking mode is waited for. False once
// any write has failed.
bool flush(BufferedWriter& w);

// Writes out what is buffered and closes the file (a console stream is only written out). False when
// this or any earlier step failed; the file is closed either way.
bool closeWriter(BufferedWriter& w);

// "writing PATH: REASON" for a failed writer.
std::string writerError(const BufferedWriter& w);

// Writes `text` as the new file `path` (which must not exist yet). False with `error` set ("writing
// PATH: REASON") when any step fails.
bool writeNewFile(const std::string& path, std::string_view text, std::string& error);
