// How an interactive run ends: the orderly end, the pause that waits for the user, and the I/O error
// end, which closes every file of the run. Only the dialog face ends a run; nothing below it does.
#pragma once

#include <initializer_list>
#include <string_view>

#include "text/buffered_writer.h"
#include "text/console.h"
#include "text/format.h"

struct RunState;

// Every file an interactive run has open; both ends close them all.
struct RunFiles {
  Console console;
  int dataFd = -1;
  BufferedWriter timeSeries;
  BufferedWriter cellList;
};

// The files the error end closes when it is reached from where no run record is at hand (a failed
// allocation); set once at start-up.
void attachRunFiles(RunFiles* files);

// Reasons of the program's own, where the operating system gives none.
inline constexpr std::string_view kReadPastEnd = "Attempt to read past end of file";
inline constexpr std::string_view kIllegalCharacter = "Illegal character in numeric input";

// Reports the failed operation on the error stream, writes out and closes every open file and ends
// the process with exit status 2.
[[noreturn]] void ioErrorEnd(std::string_view operation, std::string_view target, std::string_view reason);

// Same, with the operating system's wording for `errorNumber`.
[[noreturn]] void ioErrorEndErrno(std::string_view operation, std::string_view target, int errorNumber);

// The error end for the first failure a writer kept.
[[noreturn]] void ioErrorEndFor(const BufferedWriter& writer);

// Writes to the console as writeFormatted does; a failed write takes the error end.
void show(Console& console, const Format& format, std::initializer_list<FormatValue> values = {});

// A file written through `writer` must still be whole: a failure it kept takes the error end.
void checkWriter(const BufferedWriter& writer);

// Closes the data file if it is open; a failure takes the error end.
void closeDataFile(RunFiles& files);

// Writes out and closes every file, prints nothing and ends the process with status 0.
[[noreturn]] void stopRun(RunState& state);

// Prints one blank and `text` as one line, then waits for one input line and discards it.
// Returns false when the input has ended instead; the caller decides how the run ends then (a
// failed read of standard input takes the error end here).
bool pauseForReturn(RunState& state, std::string_view text);
