// The I/O layer's error end and the table of open files it closes.
#pragma once

#include <string_view>

#include "text/console.h"
#include "text/output_file.h"

// Every file a run has open; the error end and the orderly end close them all.
struct RunFiles {
  Console console;
  int dataFd = -1;
  OutputFile timeSeries;
  OutputFile cellList;
};

// The files the error end closes; set once at start-up.
void attachRunFiles(RunFiles* files);

// Reasons of the program's own, where the operating system gives none.
inline constexpr std::string_view kReadPastEnd = "Attempt to read past end of file";
inline constexpr std::string_view kIllegalCharacter = "Illegal character in numeric input";
inline constexpr std::string_view kNotOpenForWriting = "File not open for writing";

// Work the error end undoes before the process ends (an extraction's unfinished files); set once.
void setErrorEndCleanup(void (*cleanup)());

// Reports the failed operation on the error stream, writes out and closes every open file and ends
// the process with exit status 2.
[[noreturn]] void ioErrorEnd(std::string_view operation, std::string_view target, std::string_view reason);

// Same, with the operating system's wording for `errorNumber`.
[[noreturn]] void ioErrorEndErrno(std::string_view operation, std::string_view target, int errorNumber);

// Closes the data file if it is open; a failure ends the run in the error end.
void closeDataFile(RunFiles& files);

// Writes out and closes every file still open (the orderly end's part); failures take the error end.
void closeAllFiles(RunFiles& files);
