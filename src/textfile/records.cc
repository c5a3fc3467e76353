#include "textfile/records.h"

#include <cstring>

namespace {

// Reads the next chunk of the file after the unread characters. Returns false when nothing more
// could be read: the end of the file, or a failed read.
bool fill(RecordReader& r) {
  if (r.endOfFile) return false;
  const size_t unread = r.tail - r.head;
  const size_t added = nextChunk(r.chunks, r.block + r.head, unread, r.block);
  if (added == 0) {
    r.error = r.chunks.error;
    r.endOfFile = true;
    return false;
  }
  r.head = 0;
  r.tail = unread + added;
  r.bytesRead += static_cast<int64_t>(added);
  return true;
}

// The unread characters fill the whole block, so a record that goes on beyond them has to be taken
// in pieces.
bool blockFull(const RecordReader& r) { return r.tail - r.head >= r.capacity; }

// Copies the characters of a record into `out` as they read, until `out` holds `limit` characters.
// `length` carries the characters already there, so a record can be fed in pieces.
void normalise(const char* raw, size_t rawLength, char* out, size_t limit, size_t& length) {
  for (size_t i = 0; i < rawLength && length < limit; ++i) {
    const char c = raw[i];
    if (c == '\r') continue;
    if (c == '\t') {
      size_t blanks = 8 - length % 8;
      if (blanks > limit - length) blanks = limit - length;
      std::memset(out + length, ' ', blanks);
      length += blanks;
      continue;
    }
    out[length++] = c;
  }
}

// The first `limit` characters of a record that lies whole in the block, without its line feed: in
// place when no carriage return or tab is among them, else normalised into `out`.
std::string_view settle(const char* raw, size_t rawLength, char* out, size_t limit) {
  // A carriage return before the line feed is the common line end of some files; dropping it here
  // keeps such records in place.
  while (rawLength > 0 && raw[rawLength - 1] == '\r') --rawLength;
  const size_t shown = rawLength < limit ? rawLength : limit;
  if (std::memchr(raw, '\r', shown) == nullptr && std::memchr(raw, '\t', shown) == nullptr) {
    return {raw, shown};
  }
  size_t length = 0;
  normalise(raw, rawLength, out, limit, length);
  return {out, length};
}

// Stops the reading at a record longer than the limit.
bool tooLong(RecordReader& r, size_t length) {
  if (r.recordLimit <= 0 || length <= static_cast<size_t>(r.recordLimit)) return false;
  r.overlong = true;
  r.endOfFile = true;
  return true;
}

// The character `back` places before `end` of a record whose last `inBlock` characters lie right
// before `end` in the block; the ones before went by in earlier blocks, and their last two are kept.
char characterBefore(const RecordReader& r, const char* end, size_t inBlock, size_t back) {
  return back <= inBlock ? end[-static_cast<ptrdiff_t>(back)] : r.passedTail[2 - (back - inBlock)];
}

// A piece of a record that goes on in the next block: its last characters are kept for the check of
// its shape.
void keepTail(RecordReader& r, const char* piece, size_t length) {
  if (length >= 2) {
    r.passedTail[0] = piece[length - 2];
    r.passedTail[1] = piece[length - 1];
  } else if (length == 1) {
    r.passedTail[0] = r.passedTail[1];
    r.passedTail[1] = piece[0];
  }
}

// The whole check of a record's shape, for the records the quick one in wrongShape does not pass.
// The first record of the file tells whether its lines end in carriage returns.
bool misshapen(RecordReader& r, int64_t index, const char* end, size_t length, size_t inBlock, bool ended) {
  const auto before = [&](size_t back) { return length >= back ? characterBefore(r, end, inBlock, back) : '\0'; };
  if (index == 0 && !r.carriageReturns && static_cast<int64_t>(length) == r.recordLength + 1 && before(1) == '\r') {
    r.carriageReturns = true;
    ++r.recordLength;
  }
  const size_t lastAt = r.carriageReturns ? 2 : 1;
  if (static_cast<int64_t>(length) == r.recordLength && (!r.carriageReturns || before(1) == '\r') &&
      before(lastAt) != ' ') {
    return false;
  }
  // The file's last record may lack its whole line end, its carriage return too.
  if (!ended && r.carriageReturns && static_cast<int64_t>(length) == r.recordLength - 1 && before(1) != ' ') {
    return false;
  }
  r.misshapen = true;
  r.endOfFile = true;
  r.misshapenLength = static_cast<int64_t>(length);
  r.misshapenEnded = ended;
  r.misshapenBlankEnd = static_cast<int64_t>(length) == r.recordLength && before(lastAt) == ' ';
  if (inBlock == length) {
    r.misshapenStart.assign(end - length, length < 64 ? length : 64);
    const std::string_view whole(end - length, length);
    r.misshapenBlank = length > 0 && whole.find_first_not_of(" \r") == std::string_view::npos;
  }
  return true;
}

// Whether record `index` (from 0), which ends at `end` (its line feed, or the file's end when `ended`
// is false), of `length` characters, the last `inBlock` of them in the block, is not of the shape the
// reader requires. Run for every record of an extraction: a compare and a look at its last character.
inline bool wrongShape(RecordReader& r, int64_t index, const char* end, size_t length, size_t inBlock,
                       bool ended = true) {
  if (r.recordLength == 0) return false;
  if (static_cast<int64_t>(length) == r.recordLength && inBlock >= 2 &&
      (r.carriageReturns ? end[-1] == '\r' && end[-2] != ' ' : end[-1] != ' ')) {
    return false;
  }
  return misshapen(r, index, end, length, inBlock, ended);
}

// The record just found is taken: the watch sees it while it is one of the first records.
void take(RecordReader& r, std::string_view record, bool raw) {
  if (r.records < r.watchCount) {
    r.watch(r.records, raw ? settle(record.data(), record.size(), r.watchPrefix.get(), r.watchLength) : record);
  }
  ++r.records;
}

// A record longer than the block: its prefix is normalised piece by piece as the blocks go by, the
// rest is only searched for the line feed.
// `rawLength` is its characters as they lie in the file, `ended` whether a line feed ends it.
std::string_view longRecord(RecordReader& r, size_t& rawLength, bool& ended) {
  size_t length = 0;
  rawLength = 0;
  for (;;) {
    const char* start = r.block + r.head;
    const size_t available = r.tail - r.head;
    const char* end = static_cast<const char*>(std::memchr(start, '\n', available));
    const size_t piece = end != nullptr ? static_cast<size_t>(end - start) : available;
    normalise(start, piece, r.prefix.get(), r.prefixLength, length);
    keepTail(r, start, piece);
    rawLength += piece;
    ended = end != nullptr;
    if (end != nullptr) {
      r.head = static_cast<size_t>(end - r.block) + 1;
      break;
    }
    r.head = r.tail;
    if (!fill(r)) break;  // the file ends inside the record: it is the last record
  }
  return {r.prefix.get(), length};
}

}  // namespace

void openRecordReader(RecordReader& reader, int fd, size_t prefixLength, size_t blockSize) {
  reader = RecordReader{};
  reader.prefixLength = prefixLength;
  reader.prefix = std::make_unique_for_overwrite<char[]>(prefixLength > 0 ? prefixLength : 1);
  openFileChunks(reader.chunks, fd, blockSize);
  reader.block = reader.chunks.slots;  // nothing unread yet, but a place to search it
  reader.capacity = blockSize;
}

void limitRecordLength(RecordReader& reader, int64_t limit) {
  // A record longer than the block is read in pieces; a limit below the block stops every record
  // that goes on beyond it before that.
  const int64_t below = static_cast<int64_t>(reader.capacity) - 1;
  reader.recordLimit = limit < below ? limit : below;
}

void requireRecordLength(RecordReader& reader, int64_t length) {
  reader.recordLength = length;
  reader.carriageReturns = false;
}

void startWithRead(RecordReader& reader, std::string_view characters) {
  const size_t n = characters.size() < reader.capacity ? characters.size() : reader.capacity;
  std::memcpy(reader.block, characters.data(), n);
  reader.head = 0;
  reader.tail = n;
  reader.bytesRead += static_cast<int64_t>(n);
}

void watchFirstRecords(RecordReader& reader, int64_t count, size_t length, RecordWatch watch) {
  reader.watch = std::move(watch);
  reader.watchCount = count;
  reader.watchLength = length;
  reader.watchPrefix = std::make_unique_for_overwrite<char[]>(length > 0 ? length : 1);
}

void closeRecordReader(RecordReader& reader) {
  closeFileChunks(reader.chunks);
  reader.prefix.reset();
  reader.watchPrefix.reset();
  reader.watch = nullptr;
  reader.watchCount = 0;
  reader.block = nullptr;
  reader.capacity = reader.prefixLength = 0;
  reader.head = reader.tail = 0;
}

bool skipRecords(RecordReader& r, int64_t count) {
  // The records a watch wants to see are taken one by one.
  while (count > 0 && r.records < r.watchCount) {
    std::string_view record;
    bool raw = false;
    if (!nextRecord(r, record, raw)) return false;
    --count;
  }
  const int64_t wanted = count;
  size_t partial = 0;  // characters of the current record that have gone by in earlier blocks
  while (count > 0) {
    const char* start = r.block + r.head;
    const char* end = static_cast<const char*>(std::memchr(start, '\n', r.tail - r.head));
    if (end != nullptr) {
      const size_t inBlock = static_cast<size_t>(end - start);
      if (tooLong(r, partial + inBlock) || wrongShape(r, r.records + wanted - count, end, partial + inBlock, inBlock))
        break;
      r.head = static_cast<size_t>(end - r.block) + 1;
      partial = 0;
      --count;
      continue;
    }
    keepTail(r, start, r.tail - r.head);
    partial += r.tail - r.head;
    r.head = r.tail;
    if (tooLong(r, partial)) break;
    if (!fill(r)) {
      // A last record without its line feed still counts.
      if (partial > 0 && !wrongShape(r, r.records + wanted - count, nullptr, partial, 0, false)) --count;
      break;
    }
  }
  r.records += wanted - count;
  return count == 0;
}

bool nextRecord(RecordReader& r, std::string_view& record, bool& raw) {
  size_t searched = 0;  // characters after head already known to hold no line feed
  raw = true;
  for (;;) {
    const char* start = r.block + r.head;
    const size_t available = r.tail - r.head;
    const char* end = static_cast<const char*>(std::memchr(start + searched, '\n', available - searched));
    if (end != nullptr) {
      const size_t length = static_cast<size_t>(end - start);
      if (tooLong(r, length) || wrongShape(r, r.records, end, length, length)) return false;
      r.head = static_cast<size_t>(end - r.block) + 1;
      record = {start, static_cast<size_t>(end - start)};
      take(r, record, raw);
      return true;
    }
    searched = available;
    if (tooLong(r, searched)) return false;
    if (blockFull(r)) {
      size_t rawLength = 0;
      bool ended = true;
      record = longRecord(r, rawLength, ended);
      if (wrongShape(r, r.records, nullptr, rawLength, 0, ended)) return false;
      raw = false;
      take(r, record, raw);
      return true;
    }
    if (!fill(r)) {
      if (r.tail == r.head) return false;
      // A last record without its line feed.
      if (wrongShape(r, r.records, r.block + r.tail, r.tail - r.head, r.tail - r.head, false)) return false;
      record = {r.block + r.head, r.tail - r.head};
      r.head = r.tail;
      take(r, record, raw);
      return true;
    }
  }
}

std::string_view recordPrefix(RecordReader& r, std::string_view raw) {
  return settle(raw.data(), raw.size(), r.prefix.get(), r.prefixLength);
}

bool nextRecordPrefix(RecordReader& r, std::string_view& record) {
  bool raw = false;
  if (!nextRecord(r, record, raw)) return false;
  if (raw) record = recordPrefix(r, record);
  return true;
}
