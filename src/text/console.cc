#include "text/console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

Console::Console() { attachWriter(out, 1, "standard output", 16384); }

bool flushConsole(Console& console) { return flush(console.out); }

namespace {

// Refills the input block; false once standard input is exhausted.
bool refill(Console& console) {
  if (console.inEnded) return false;
  ssize_t n;
  for (;;) {
    n = read(console.inFd, console.in, sizeof console.in);
    if (n >= 0) break;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) break;
    // A stream a parent left in non-blocking mode: wait until it has something.
    struct pollfd ready = {console.inFd, POLLIN, 0};
    while (poll(&ready, 1, -1) < 0 && errno == EINTR) {
    }
  }
  if (n < 0) console.inError = errno;
  if (n <= 0) {
    console.inEnded = true;
    return false;
  }
  console.inPos = 0;
  console.inLength = static_cast<int>(n);
  return true;
}

}  // namespace

void giveBackUnreadInput(Console& console) {
  if (lseek(console.inFd, 0, SEEK_CUR) < 0) return;  // a pipe or a terminal: nothing can be given back
  if (console.inLine) {
    // A run that ends within a line (an error end) has used that line: the next run starts after it.
    LineCursor cursor{&console, 0, 0, false};
    skipRestOfLine(cursor);
  }
  const off_t unread = console.inLength - console.inPos;
  if (unread > 0 && lseek(console.inFd, -unread, SEEK_CUR) >= 0) console.inLength = console.inPos;
}

bool beginLine(Console& console, LineCursor& cursor) {
  cursor = LineCursor{&console, 0, 0, false};
  console.inLine = console.inPos < console.inLength || refill(console);
  return console.inLine;
}

int nextChar(LineCursor& cursor) {
  if (cursor.pendingBlanks > 0) {
    --cursor.pendingBlanks;
    ++cursor.column;
    return ' ';
  }
  if (cursor.atEnd) return -1;
  Console& console = *cursor.console;
  for (;;) {
    if (console.inPos == console.inLength && !refill(console)) break;  // a last line without its line feed
    const unsigned char c = static_cast<unsigned char>(console.in[console.inPos++]);
    if (c == '\n') break;
    if (c == '\r') continue;  // dropped before tabs are expanded, so it takes no column
    if (c == '\t') {
      cursor.pendingBlanks = static_cast<int>(7 - cursor.column % 8);
      ++cursor.column;
      return ' ';
    }
    ++cursor.column;
    return c;
  }
  cursor.atEnd = true;
  console.inLine = false;
  return -1;
}

void skipRestOfLine(LineCursor& cursor) {
  cursor.pendingBlanks = 0;
  if (cursor.atEnd) return;
  Console& console = *cursor.console;
  for (;;) {
    if (console.inPos == console.inLength && !refill(console)) break;
    const char* start = console.in + console.inPos;
    const void* lineFeed = std::memchr(start, '\n', static_cast<size_t>(console.inLength - console.inPos));
    if (lineFeed != nullptr) {
      console.inPos += static_cast<int>(static_cast<const char*>(lineFeed) - start) + 1;
      break;
    }
    console.inPos = console.inLength;
  }
  cursor.atEnd = true;
  console.inLine = false;
}

int readLine(Console& console, char* columns, int keep) {
  LineCursor cursor;
  if (!beginLine(console, cursor)) return -1;
  int kept = 0;
  while (kept < keep) {
    const int c = nextChar(cursor);
    if (c < 0) break;
    columns[kept++] = static_cast<char>(c);
  }
  skipRestOfLine(cursor);
  return kept;
}
