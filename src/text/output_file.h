// The two output files: buffered sequential text files that are reused without being emptied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct OutputFile {
  int fd = -1;
  bool writable = false;  // false when an existing file could only be opened for reading
  bool reachedFile = false;  // some output of this run has been written to the file
  char name[4096] = {};  // a path: the dialog's names, or an extraction's files in any folder
  char* buffer = nullptr;
  size_t used = 0;
  size_t capacity = 0;
  int64_t written = 0;
};

// Opens `name` for reading and writing, positioned at its start, without emptying it; creates it
// (mode 0664 less the file-creation mask) when missing. A FIFO or other special file that is not a
// character device is opened for writing only. An existing file that may only be read is opened for
// reading. Any other failure ends the run in the I/O error end.
void openOutputFile(OutputFile& file, std::string_view name);

// Creates `path`, which must not exist yet (mode 0666 less the file-creation mask), for writing.
// A failure ends the run in the I/O error end.
void createOutputFile(OutputFile& file, std::string_view path);

// Takes an exclusive advisory lock on the open file (flock, without waiting); a file another run
// holds ends the run in the I/O error end. Character devices are not locked.
void lockOutputFile(OutputFile& file);

// Room for one record of at most `maxLength` characters plus its line end.
char* reserveRecord(OutputFile& file, size_t maxLength);

// The record of `length` characters (line end included) built at reserveRecord's pointer is done.
// The first record of a run goes to the file at once and cuts the file after it, so an earlier
// content is replaced exactly when this run writes something.
void commitRecord(OutputFile& file, size_t length);

// Writes out what is buffered and closes the file. Does nothing for a file that is not open.
void closeOutputFile(OutputFile& file);
