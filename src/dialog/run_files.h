// The two output files of an interactive run: reused without being emptied, locked against a second
// run in the same folder.
#pragma once

#include <string_view>

#include "text/buffered_writer.h"

// Opens `name` for reading and writing, positioned at its start, without emptying it; creates it
// (mode 0664 less the file-creation mask) when missing. A FIFO or other special file that is not a
// character device is opened for writing only. An existing file that may only be read is opened for
// reading, and its first write fails. Any other failure takes the error end.
void openOutputFile(BufferedWriter& file, std::string_view name);

// Takes an exclusive advisory lock on the open file (flock, without waiting); a file another run
// holds takes the error end. Character devices are not locked.
void lockOutputFile(const BufferedWriter& file);

// Writes out what is buffered and closes the file; a failure takes the error end.
void closeOutputFile(BufferedWriter& file);
