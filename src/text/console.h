// The console: standard output for every line the user sees, standard input read one line at a time.
#pragma once

#include <cstdint>

#include "text/buffered_writer.h"

struct Console {
  int inFd = 0;
  // Input is read in blocks and kept here between lines, so answers typed ahead or piped in all at
  // once are never lost.
  char in[65536];
  int inPos = 0;
  int inLength = 0;
  bool inEnded = false;
  bool inLine = false;  // a line has been begun and its line feed not yet taken
  int inError = 0;      // the system's error number of a failed read; the input then counts as ended
  // Output of one write is collected here and written out before the write returns.
  BufferedWriter out;

  Console();
};

// Writes out what the console has collected; false once a write to standard output has failed (the
// writer keeps why). A stream left in non-blocking mode is waited for.
bool flushConsole(Console& console);

// Every end of a run: when standard input is seekable, what was read ahead of the last line used is
// given back, so that a next run reading the same input starts at the next line. Pipes and
// terminals cannot give anything back; there nothing changes.
void giveBackUnreadInput(Console& console);

// Reading one console line character by character. Carriage returns are dropped wherever they stand
// and a tab becomes blanks up to the next multiple of 8 columns, so the caller sees only the
// characters of the line as displayed.
struct LineCursor {
  Console* console = nullptr;
  int64_t column = 0;     // columns delivered so far (a line may be longer than an int can count)
  int pendingBlanks = 0;  // blanks still owed for a tab
  bool atEnd = false;     // the line feed (or the end of input) has been met
};

// Starts the next line; false at the end of input (nothing left to read, not even a last line
// without its line feed) or when reading fails (then `inError` says why).
bool beginLine(Console& console, LineCursor& cursor);

// The next character of the line, or -1 once the line has ended.
int nextChar(LineCursor& cursor);

// Passes over the rest of the line without keeping it.
void skipRestOfLine(LineCursor& cursor);

// Reads the next line and keeps its first `keep` columns in `columns`. Returns the number of
// columns kept, or -1 at the end of input.
int readLine(Console& console, char* columns, int keep);
