// The data file's records, read sequentially through reusable chunks.
//
// A record ends at a line feed; carriage returns are dropped wherever they stand; a tab becomes
// blanks up to the next multiple of 8 characters; a last record without its line feed counts as if
// it had one. Records have no length limit unless the reader is given one: a record that is passed
// over is never copied or examined beyond finding its end, and of a record that is read only its
// first `prefixLength` characters (as they read after the rules above) are ever normalised.
//
// The file is read into reusable chunks (textfile/file_chunks.h), never mapped: on some hosts touching
// mapped page cache costs several times a read() copy, and where mapping is the cheaper, the chunks
// read ahead still take less. A box over 1901-2016: 0.22 s read ahead, 0.30 s mapped (bench/NOTES.md).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "textfile/file_chunks.h"

// Blocks of this size keep system calls rare and the block in the cache while it is scanned.
inline constexpr size_t kRecordBlockSize = size_t{1} << 20;

// Shown each of the first records of the file as it goes by, passed over or read: its index among the
// reader's records (from 0) and its first characters as they read.
using RecordWatch = std::function<void(int64_t index, std::string_view prefix)>;

struct RecordReader {
  FileChunks chunks;
  char* block = nullptr;  // the unread characters carried over, then the chunk last read
  size_t capacity = 0;    // the chunk size: a record this long without its end is taken in pieces
  size_t head = 0;        // the unread characters are block[head, tail)
  size_t tail = 0;
  bool endOfFile = false;          // the system has reported the end of the file, or a failed read
  int error = 0;                   // the system's error number of a failed read; 0 while every read succeeded
  std::unique_ptr<char[]> prefix;  // a record's normalised first characters, when they cannot be shown in place
  size_t prefixLength = 0;
  int64_t bytesRead = 0;
  int64_t records = 0;  // records passed over or read so far (a last record without its line feed too)
  // A reader given a limit stops at a record that goes on beyond it without a line feed, and says so:
  // a file that is not made of lines is not searched to its end for one. 0: no limit.
  int64_t recordLimit = 0;
  bool overlong = false;  // reading stopped at record `records` + 1, longer than the limit
  // A reader given a record length stops at the first record, passed over or read, that holds another
  // number of characters before its line feed, or whose last character is a blank: a record dropped,
  // doubled or cut, a line end spliced in, a blank line. A file whose first record ends in a carriage
  // return has one before every line feed. 0: any record.
  int64_t recordLength = 0;
  bool carriageReturns = false;    // the first record ended in one
  bool misshapen = false;          // reading stopped at record `records` + 1, which is not of that shape
  int64_t misshapenLength = 0;     // its characters before its line feed (a carriage return among them)
  bool misshapenEnded = true;      // it has a line feed; false: it is the file's last, cut short
  std::string misshapenStart;      // its first characters, when they were still at hand
  bool misshapenBlank = false;     // it holds nothing but blanks (known when it was at hand whole)
  bool misshapenBlankEnd = false;  // it is of the length, but its last character is a blank
  char passedTail[2] = {0, 0};     // the last two characters of a record's pieces gone by in earlier blocks
  // The watch of the first `watchCount` records, and their first `watchLength` characters.
  RecordWatch watch;
  int64_t watchCount = 0;
  std::unique_ptr<char[]> watchPrefix;
  size_t watchLength = 0;
};

// Starts reading `fd` from its current position, in blocks of `blockSize` characters. The program
// uses the default; tests use small blocks to put record ends on their boundaries.
void openRecordReader(RecordReader& reader, int fd, size_t prefixLength, size_t blockSize = kRecordBlockSize);

// Stops the reading at the first record longer than `limit` characters (its line feed not counted),
// which must be less than the block: the reading functions then return false with `overlong` set.
void limitRecordLength(RecordReader& reader, int64_t limit);

// Requires every record to hold `length` characters before its line feed (and a carriage return
// after them when the file's first record has one), the last not a blank; the reading functions
// return false with `misshapen` set at the first that does not.
void requireRecordLength(RecordReader& reader, int64_t length);

// Hands the reader the file's first characters, read before it was opened (of a pipe, which cannot
// be read again); at most a block of them. The reader takes them before anything it reads itself.
void startWithRead(RecordReader& reader, std::string_view characters);

// Shows `watch` each of the reader's first `count` records with its first `length` characters as
// they read (the rules above), whether it is passed over or read. A record longer than the block
// shows only what the reader's own prefix shows.
void watchFirstRecords(RecordReader& reader, int64_t count, size_t length, RecordWatch watch);

// Frees the buffers; the file itself stays open.
void closeRecordReader(RecordReader& reader);

// Passes over `count` records. Returns false when the file ends first, or a read fails (then
// `error` says why), or a record is longer than the limit (then `overlong` is set).
bool skipRecords(RecordReader& reader, int64_t count);

// Reads the next record and shows its first min(prefixLength, length) characters as they read:
// in place in the block when no carriage return or tab is among them, else normalised into the
// reader's prefix buffer. The view lasts until the next call. Returns false at the end of the file,
// when a read fails, or at a record longer than the limit.
bool nextRecordPrefix(RecordReader& reader, std::string_view& record);

// The same read, for callers that can often use a record as it lies: `record` shows all its
// characters up to its line feed, carriage returns and tabs untouched, and `raw` is true;
// recordPrefix then gives what nextRecordPrefix would have shown. Only a record longer than the
// block comes as its prefix already, with `raw` false.
bool nextRecord(RecordReader& reader, std::string_view& record, bool& raw);
std::string_view recordPrefix(RecordReader& reader, std::string_view raw);
