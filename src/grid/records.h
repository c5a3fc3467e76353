// The data file's records, read sequentially: a regular file through a window mapped into memory
// that moves along it, anything else in large blocks.
//
// A record ends at a line feed; carriage returns are dropped wherever they stand; a tab becomes
// blanks up to the next multiple of 8 characters; a last record without its line feed counts as if
// it had one. Records have no length limit: a record that is passed over is never copied or
// examined beyond finding its end, and of a record that is read only its first `prefixLength`
// characters (as they read after the rules above) are ever normalised.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Blocks of this size keep system calls rare and the block in the cache while it is scanned.
inline constexpr size_t kRecordBlockSize = size_t{1} << 20;

// A regular file is not copied at all: its characters are shown where the system keeps them, through
// a window of the file mapped into memory that moves along the file. Windows of this size start on
// huge-page boundaries of the file, so that the system can map its cached pages in large pieces.
inline constexpr size_t kRecordWindowSize = size_t{8} << 20;

struct RecordReader {
  int fd = -1;
  std::string_view fileName;  // names the file in the error end
  char* block = nullptr;
  size_t capacity = 0;
  size_t head = 0;  // the unread characters are block[head, tail)
  size_t tail = 0;
  bool endOfFile = false;  // the system has reported the end of the file
  char* prefix = nullptr;  // a record's normalised first characters, when they cannot be shown in place
  size_t prefixLength = 0;
  int64_t bytesRead = 0;

  // A mapped file: `block` lies in the window, which shows the file from `windowStart` on.
  bool mapped = false;
  char* reservation = nullptr;  // the address range the windows are mapped into
  size_t reservationBytes = 0;
  char* window = nullptr;       // the window's first character, aligned within the reservation
  size_t windowSize = 0;
  size_t windowAlignment = 0;
  int64_t windowStart = 0;      // file position of window[0]
  int64_t blockStart = 0;       // file position of block[0]
  int64_t fileSize = 0;         // as last measured
};

// Starts reading `fd` from its current position. A regular file is mapped in windows of
// `windowSize` characters (rounded up to whole pages); anything else, a file the system cannot map,
// or a window size of 0 is read into a block of `blockSize` characters. The program uses the
// defaults; tests use small blocks and windows to put record ends on their boundaries.
void openRecordReader(RecordReader& reader, int fd, std::string_view fileName, size_t prefixLength,
                      size_t blockSize = kRecordBlockSize, size_t windowSize = kRecordWindowSize);

// Frees the buffers; the file itself stays open.
void closeRecordReader(RecordReader& reader);

// Passes over `count` records. Returns false when the file ends first.
bool skipRecords(RecordReader& reader, int64_t count);

// Reads the next record and shows its first min(prefixLength, length) characters as they read:
// in place in the block when no carriage return or tab is among them, else normalised into the
// reader's prefix buffer. The view lasts until the next call. Returns false at the end of the file.
bool nextRecordPrefix(RecordReader& reader, std::string_view& record);

// The same read, for callers that can often use a record as it lies: `record` shows all its
// characters up to its line feed, carriage returns and tabs untouched, and `raw` is true;
// recordPrefix then gives what nextRecordPrefix would have shown. Only a record longer than the
// block comes as its prefix already, with `raw` false.
bool nextRecord(RecordReader& reader, std::string_view& record, bool& raw);
std::string_view recordPrefix(RecordReader& reader, std::string_view raw);

