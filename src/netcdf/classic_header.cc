/*
 * Checks a classic netCDF file (CDF-1, CDF-2 or CDF-5) by parsing its header straight from the
 * file descriptor. checkClassicHeader reads the magic and record count, then the dimensions,
 * global attributes and variables in the format's order. All reads go through have(), which loads
 * growing pieces of the file into header.read and never reads past fileSize; names stay as offsets
 * into those bytes. placeData then works out where each variable's data ends. The result tells a
 * sound file from one that is not classic, unreadable, truncated, damaged, or has a _FillValue of
 * another type.
 */
#include "netcdf/classic_header.h"

#include <fcntl.h>
#include <netcdf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "text/shown_text.h"

namespace {

// These tags open the dimension, variable and attribute lists. An empty list is written as kAbsent
// followed by a zero count.
constexpr uint32_t kAbsent = 0;
constexpr uint32_t kDimensionTag = 0x0a;
constexpr uint32_t kVariableTag = 0x0b;
constexpr uint32_t kAttributeTag = 0x0c;

// The header is read in pieces that grow as it goes on, never past the end of the file: a header of a
// few hundred bytes costs one small read, a damaged count cannot make it read more than the file.
constexpr int64_t kFirstRead = 8192;

// at is the offset of the next byte, both in the file and in header.read. checkClassicHeader
// reports a failed parse as Unreadable when systemError is set, Damaged when problem is set, and
// Truncated otherwise.
struct Parse {
  int fd = -1;
  ClassicHeader& header;
  int64_t at = 0;
  int systemError = 0;
  bool pastEnd = false;
  std::string problem = {};  // what is damaged, when the header does not read
  // The first variable whose _FillValue is of another type, and that type.
  const ClassicVariable* fillVariable = nullptr;
  uint32_t fillType = 0;
};

// Sizes past what a signed 64-bit offset can count stay at its largest value: more than any file holds.
constexpr int64_t kBeyondAnyFile = std::numeric_limits<int64_t>::max();
// Saturating, so a product or sum of damaged sizes compares as past the end of the file instead of
// wrapping to a small or negative size.
int64_t times(int64_t a, int64_t b) {
  int64_t out = 0;
  return __builtin_mul_overflow(a, b, &out) ? kBeyondAnyFile : out;
}
int64_t plus(int64_t a, int64_t b) {
  int64_t out = 0;
  return __builtin_add_overflow(a, b, &out) ? kBeyondAnyFile : out;
}

// Makes the `n` bytes from `p.at` on available in `header.read`; false when the file ends first or a
// read fails.
bool have(Parse& p, int64_t n) {
  std::vector<unsigned char>& read = p.header.read;
  // Written as at > fileSize - n so that at + n is never formed and cannot overflow.
  if (n < 0 || p.at > p.header.fileSize - n) {
    p.pastEnd = true;
    return false;
  }
  const int64_t wanted = p.at + n;
  const int64_t loaded = static_cast<int64_t>(read.size());
  if (wanted <= loaded) return true;
  // Each load at least doubles what is held, starts at 8 KiB, and is capped at the file size. With
  // 8192 bytes held, a file of 100000 bytes and 8200 wanted, it grows to 16384.
  const int64_t grown = std::min(p.header.fileSize, std::max({wanted, 2 * loaded, kFirstRead}));
  read.resize(static_cast<size_t>(grown));
  int64_t done = loaded;
  while (done < grown) {
    const ssize_t got = pread(p.fd, read.data() + done, static_cast<size_t>(grown - done), done);
    // An interrupted read is retried. Any other error keeps errno for the message and drops the
    // unread tail, so read.size() stays what was loaded.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      p.systemError = errno;
      read.resize(static_cast<size_t>(done));
      return false;
    }
    if (got == 0) {  // shorter than its size said a moment ago
      read.resize(static_cast<size_t>(done));
      p.pastEnd = true;
      return false;
    }
    done += got;
  }
  return true;
}

bool damaged(Parse& p, const std::string& what) {
  // Only the first problem is kept, together with the cursor's offset.
  if (p.problem.empty()) p.problem = what + " (at byte " + std::to_string(p.at) + ")";
  return false;
}

bool takeUnsigned(Parse& p, int bytes, uint64_t& value) {
  if (!have(p, bytes)) return false;
  value = 0;
  // Big-endian, as the classic format stores its numbers.
  for (int i = 0; i < bytes; ++i) value = value << 8 | p.header.read[static_cast<size_t>(p.at + i)];
  p.at += bytes;
  return true;
}

bool take32(Parse& p, uint32_t& value) {
  uint64_t v = 0;
  if (!takeUnsigned(p, 4, v)) return false;
  value = static_cast<uint32_t>(v);
  return true;
}

// A count or length: a non-negative 32-bit number, 64-bit in CDF-5.
bool takeCount(Parse& p, const std::string& what, int64_t& value) {
  uint64_t v = 0;
  const int bytes = p.header.version == 5 ? 8 : 4;
  if (!takeUnsigned(p, bytes, v)) return false;
  // Counts are signed in the format: 4-byte ones above 0x7fffffff and 8-byte ones above the int64
  // maximum would be negative.
  const uint64_t max = bytes == 8 ? uint64_t{std::numeric_limits<int64_t>::max()} : uint64_t{0x7fffffff};
  if (v > max) return damaged(p, what + " is negative");
  value = static_cast<int64_t>(v);
  return true;
}

// A count of things of at least `each` bytes in the header: no more than the rest of the file holds.
bool takeListCount(Parse& p, const std::string& what, int64_t each, int64_t& value) {
  if (!takeCount(p, "the number of " + what, value)) return false;
  // The bound uses division so it cannot overflow. With 1000 bytes left and at least 12 bytes
  // each, at most 83 fit.
  if (value > (p.header.fileSize - p.at) / each) {
    return damaged(p, "its header claims " + std::to_string(value) + " " + what + ", more than its " +
                          std::to_string(p.header.fileSize) + " bytes can hold");
  }
  return true;
}

// Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8.
int64_t padded(int64_t bytes) { return bytes + (4 - bytes % 4) % 4; }

// A name: its length, then its characters padded to a multiple of 4. Left in the bytes read.
bool takeName(Parse& p, const std::string& whose, int64_t& nameAt, int64_t& length) {
  if (!takeCount(p, "the length of " + whose, length)) return false;
  // The length is bounded before it decides how many bytes to load.
  if (length == 0 || length > NC_MAX_NAME) {
    return damaged(p, "its header gives " + whose + " a name of " + std::to_string(length) +
                          " characters, where names have 1 to " + std::to_string(NC_MAX_NAME));
  }
  if (!have(p, padded(length))) return false;
  nameAt = p.at;
  p.at += padded(length);
  return true;
}

std::string nameAt(const Parse& p, int64_t at, int64_t length) {
  return shownText(
      std::string_view(reinterpret_cast<const char*>(p.header.read.data()) + at, static_cast<size_t>(length)));
}

// Returns 0 for a type the version lacks, which takeType refuses. The unsigned and 64-bit types
// exist only in CDF-5.
int64_t typeBytes(int version, uint32_t type) {
  switch (type) {
    case NC_BYTE:
    case NC_CHAR:
      return 1;
    case NC_SHORT:
      return 2;
    case NC_INT:
    case NC_FLOAT:
      return 4;
    case NC_DOUBLE:
      return 8;
    case NC_UBYTE:
      return version == 5 ? 1 : 0;
    case NC_USHORT:
      return version == 5 ? 2 : 0;
    case NC_UINT:
      return version == 5 ? 4 : 0;
    case NC_INT64:
    case NC_UINT64:
      return version == 5 ? 8 : 0;
    default:
      return 0;
  }
}

// Indexed by netCDF type code, from 1 for byte to 11 for unsigned int64; any other code reads as
// unknown.
const char* typeName(uint32_t type) {
  static const char* const kNames[] = {"",      "byte",          "char",          "short",          "int",
                                       "float", "double",        "unsigned byte", "unsigned short", "unsigned int",
                                       "int64", "unsigned int64"};
  return type < std::size(kNames) ? kNames[type] : "unknown";
}

bool takeType(Parse& p, const std::string& whose, uint32_t& type, int64_t& bytes) {
  if (!take32(p, type)) return false;
  bytes = typeBytes(p.header.version, type);
  if (bytes == 0) return damaged(p, "its header gives " + whose + " the type code " + std::to_string(type));
  return true;
}

// A list's tag and count: `tag` with its count, or nothing at all (two zeros).
bool takeListHead(Parse& p, uint32_t tag, const std::string& what, int64_t each, int64_t& count) {
  uint32_t found = 0;
  if (!take32(p, found)) return false;
  // Accepts the expected tag, or kAbsent, but kAbsent only with a zero count.
  if (found != tag && found != kAbsent) {
    return damaged(p, "its header has the tag " + std::to_string(found) + " where the list of " + what + " (tag " +
                          std::to_string(tag) + ") or none (0) should begin");
  }
  if (!takeListCount(p, what, each, count)) return false;
  if (found == kAbsent && count != 0)
    return damaged(p, "its header has an empty list of " + what + " that holds " + std::to_string(count));
  return true;
}

// An attribute list, passed over; the type of a _FillValue among them is kept.
bool passAttributes(Parse& p, const std::string& whose, uint32_t& fillType) {
  const int64_t countBytes = p.header.version == 5 ? 8 : 4;
  int64_t count = 0;
  // An attribute takes at least a name length, four name bytes, a type and a value count.
  if (!takeListHead(p, kAttributeTag, "attributes of " + whose, 2 * countBytes + 8, count)) return false;
  for (int64_t i = 0; i < count; ++i) {
    int64_t at = 0, length = 0;
    if (!takeName(p, "an attribute of " + whose, at, length)) return false;
    const std::string attribute = "the attribute " + nameAt(p, at, length) + " of " + whose;
    uint32_t type = 0;
    int64_t bytes = 0, values = 0;
    if (!takeType(p, attribute, type, bytes) || !takeCount(p, "the number of values of " + attribute, values))
      return false;
    // The value count is bounded by division before values * bytes is formed, so neither the
    // product nor its padding can overflow.
    if (values > (p.header.fileSize - p.at) / bytes) {
      return damaged(p, "its header claims " + std::to_string(values) + " values for " + attribute +
                            ", more than its " + std::to_string(p.header.fileSize) + " bytes can hold");
    }
    if (!have(p, padded(values * bytes))) return false;
    p.at += padded(values * bytes);
    // Only an exact _FillValue name counts, and a later one in the same list replaces the kept
    // type.
    if (length == 10 && std::memcmp(p.header.read.data() + at, "_FillValue", 10) == 0) fillType = type;
  }
  return true;
}

struct Dimension {
  int64_t length = 0;  // 0 for the unlimited one
};

bool takeDimensions(Parse& p, std::vector<Dimension>& dimensions, int64_t& recordDimension) {
  const int64_t countBytes = p.header.version == 5 ? 8 : 4;
  int64_t count = 0;
  // A dimension takes at least a name length, four name bytes and its length.
  if (!takeListHead(p, kDimensionTag, "dimensions", 2 * countBytes + 4, count)) return false;
  dimensions.resize(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    int64_t at = 0, length = 0;
    if (!takeName(p, "dimension " + std::to_string(i + 1), at, length)) return false;
    const std::string name = nameAt(p, at, length);
    if (!takeCount(p, "the length of dimension " + name, dimensions[static_cast<size_t>(i)].length)) return false;
    // A length of 0 marks the unlimited dimension, and only one may exist. Its name is kept for
    // messages.
    if (dimensions[static_cast<size_t>(i)].length != 0) continue;
    if (recordDimension >= 0) {
      return damaged(p, "its header gives two unlimited dimensions, " + p.header.recordDimension + " and " + name);
    }
    recordDimension = i;
    p.header.recordDimension = name;
  }
  return true;
}

bool takeVariables(Parse& p, const std::vector<Dimension>& dimensions, int64_t recordDimension) {
  const int version = p.header.version;
  const int64_t countBytes = version == 5 ? 8 : 4;
  const int offsetBytes = version == 1 ? 4 : 8;
  int64_t count = 0;
  // A variable takes at least its name, its dimensions' count, an empty attribute list, its type, its
  // size and its start.
  if (!takeListHead(p, kVariableTag, "variables", 4 * countBytes + 16 + offsetBytes, count)) return false;
  p.header.variables.resize(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    ClassicVariable& v = p.header.variables[static_cast<size_t>(i)];
    if (!takeName(p, "variable " + std::to_string(i + 1), v.nameAt, v.nameLength)) return false;
    const std::string name = "variable " + nameAt(p, v.nameAt, v.nameLength);
    int64_t ranks = 0;
    if (!takeListCount(p, "dimensions of " + name, countBytes, ranks)) return false;
    // Checked after takeListCount has already bounded the rank by the remaining file bytes.
    if (ranks > NC_MAX_VAR_DIMS) {
      return damaged(p, "its header gives " + name + " " + std::to_string(ranks) + " dimensions, where at most " +
                            std::to_string(NC_MAX_VAR_DIMS) + " are allowed");
    }
    int64_t values = 1;
    for (int64_t k = 0; k < ranks; ++k) {
      int64_t id = 0;
      if (!takeCount(p, "a dimension of " + name, id)) return false;
      if (id >= static_cast<int64_t>(dimensions.size())) {
        return damaged(p, "its header gives " + name + " the dimension number " +
                              std::to_string(static_cast<uint64_t>(id) + 1) + " of " +
                              std::to_string(dimensions.size()));
      }
      // The unlimited dimension only sets the record flag. So values is the size of one record for
      // a record variable, or of the whole variable otherwise.
      if (id == recordDimension) {
        if (k != 0) {
          return damaged(p, "its header gives " + name + " the unlimited dimension " + p.header.recordDimension +
                                " in place " + std::to_string(k + 1) + ", where only the first may be");
        }
        v.record = true;
        continue;
      }
      values = times(values, dimensions[static_cast<size_t>(id)].length);
    }
    uint32_t fillType = 0;
    if (!passAttributes(p, name, fillType)) return false;
    uint32_t type = 0;
    int64_t bytes = 0;
    // The header's own size field is read and passed over. bytes is computed from the dimensions
    // and type instead, saturating.
    uint64_t unused = 0, begin = 0;
    if (!takeType(p, name, type, bytes) || !takeUnsigned(p, static_cast<int>(countBytes), unused) ||
        !takeUnsigned(p, offsetBytes, begin))
      return false;
    // Only an 8-byte offset can exceed the int64 range.
    if (begin > uint64_t{std::numeric_limits<int64_t>::max()})
      return damaged(p, "its header puts " + name + " at a negative offset");
    v.type = static_cast<int32_t>(type);
    v.begin = static_cast<int64_t>(begin);
    v.bytes = times(values, bytes);
    // Only the first variable whose _FillValue has another type is kept, for the message.
    if (fillType != 0 && fillType != type && p.fillVariable == nullptr) {
      p.fillVariable = &v;
      p.fillType = fillType;
    }
  }
  return true;
}

// Where each variable's data ends, records and all; false when a variable's data starts inside the
// header.
bool placeData(Parse& p) {
  ClassicHeader& h = p.header;
  int64_t recordVariables = 0, onlyRecordBytes = 0;
  for (const ClassicVariable& v : h.variables) {
    if (!v.record) continue;
    ++recordVariables;
    onlyRecordBytes = v.bytes;
    // Each record variable's share of a record is padded to a multiple of 4. A saturated size is
    // added unpadded, since padding it would overflow.
    h.recordBytes = plus(h.recordBytes, v.bytes == kBeyondAnyFile ? v.bytes : padded(v.bytes));
  }
  // A file of one record variable packs its records without padding.
  if (recordVariables == 1) h.recordBytes = onlyRecordBytes;
  for (ClassicVariable& v : h.variables) {
    const std::string name = "variable " + std::string(variableName(h, v));
    // The cursor moves to the header end, so the message's offset points there.
    if (v.begin < h.headerEnd) {
      p.at = h.headerEnd;
      return damaged(p, "its header puts the data of " + name + " at byte " + std::to_string(v.begin) +
                            ", inside the header, which ends at byte " + std::to_string(h.headerEnd));
    }
    // A record variable without a record needs nothing of the file.
    const int64_t records = v.record ? std::max<int64_t>(h.records, 0) : 1;
    // A variable ends at its begin, plus all records but the last times the record size, plus its
    // own size. For example, begin 1000 with 3 records of 400 bytes and a size of 400 ends at
    // 2200. A streaming file's -1 records counts as 0, so its record variables need no bytes.
    v.neededEnd = records == 0 ? 0 : plus(plus(v.begin, times(records - 1, h.recordBytes)), v.bytes);
  }
  return true;
}

std::string truncatedText(const std::string& path, const ClassicHeader& h) {
  // Called only after some variable was found to end past the file, so most is set. It names the
  // variable that needs the most.
  const ClassicVariable* most = nullptr;
  for (const ClassicVariable& v : h.variables) {
    if (v.neededEnd > h.fileSize && (most == nullptr || v.neededEnd > most->neededEnd)) most = &v;
  }
  std::string text = shownPath(path) + " is truncated: it holds " + std::to_string(h.fileSize) + " bytes, variable " +
                     shownText(variableName(h, *most)) + " needs ";
  text += most->neededEnd == kBeyondAnyFile ? "more than any file holds" : std::to_string(most->neededEnd);
  if (most->record) {
    text += " (" + std::to_string(h.records) + " record" + (h.records == 1 ? "" : "s") + " along " + h.recordDimension +
            ")";
  }
  return text;
}

}  // namespace

std::string_view variableName(const ClassicHeader& header, const ClassicVariable& variable) {
  return {reinterpret_cast<const char*>(header.read.data()) + variable.nameAt,
          static_cast<size_t>(variable.nameLength)};
}

ClassicHeaderEnd checkClassicHeader(int fd, int64_t fileSize, const std::string& path, ClassicHeader& header,
                                    std::string& error) {
  header = ClassicHeader{};
  header.fileSize = fileSize;
  Parse p{fd, header};
  const auto unreadable = [&] {
    error = "cannot read " + shownPath(path) + ": " + std::strerror(p.systemError);
    return ClassicHeaderEnd::Unreadable;
  };
  // A file shorter than 4 bytes is not classic; only a failing read makes it Unreadable.
  if (!have(p, 4)) return p.systemError != 0 ? unreadable() : ClassicHeaderEnd::NotClassic;
  const unsigned char* magic = header.read.data();
  if (std::memcmp(magic, "CDF", 3) != 0 || (magic[3] != 1 && magic[3] != 2 && magic[3] != 5))
    return ClassicHeaderEnd::NotClassic;
  header.version = magic[3];
  p.at = 4;

  uint64_t records = 0;
  std::vector<Dimension> dimensions;
  int64_t recordDimension = -1;
  const int countBytes = header.version == 5 ? 8 : 4;
  // A record count of all one bits marks a streaming file, stored below as -1.
  const uint64_t streaming = header.version == 5 ? ~uint64_t{0} : uint64_t{0xffffffff};
  bool read = takeUnsigned(p, countBytes, records);
  if (read && records == streaming) {
    header.records = -1;
  } else if (read && records > (countBytes == 8 ? uint64_t{std::numeric_limits<int64_t>::max()} : 0x7fffffffu)) {
    read = damaged(p, "its header gives a negative number of records");
  } else {
    header.records = static_cast<int64_t>(records);
  }
  uint32_t globalFill = 0;
  read = read && takeDimensions(p, dimensions, recordDimension) && passAttributes(p, "the file", globalFill) &&
         takeVariables(p, dimensions, recordDimension);
  if (!read) {
    if (p.systemError != 0) return unreadable();
    // With no system error and no recorded problem, the parse stopped at the end of the file, so
    // the header itself is cut short.
    if (p.problem.empty()) {
      error = shownPath(path) + " is truncated: it holds " + std::to_string(fileSize) +
              " bytes, which end inside its header";
      return ClassicHeaderEnd::Truncated;
    }
    error = shownPath(path) + " is a damaged netCDF file: " + p.problem;
    return ClassicHeaderEnd::Damaged;
  }
  // placeData uses headerEnd to catch data placed inside the header.
  header.headerEnd = p.at;
  if (!placeData(p)) {
    error = shownPath(path) + " is a damaged netCDF file: " + p.problem;
    return ClassicHeaderEnd::Damaged;
  }
  // A file still being written (streaming) holds the records it holds: there is no count to check.
  for (const ClassicVariable& v : header.variables) {
    if (v.neededEnd > fileSize && !(v.record && header.records < 0)) {
      error = truncatedText(path, header);
      return ClassicHeaderEnd::Truncated;
    }
  }
  // Checked after truncation, so a file that is both truncated and has a mistyped fill value is
  // reported as truncated.
  if (p.fillVariable != nullptr) {
    error = "the variable " + shownText(variableName(header, *p.fillVariable)) + " of " + shownPath(path) +
            " has a _FillValue of type " + typeName(p.fillType) + ", where its values are " +
            typeName(static_cast<uint32_t>(p.fillVariable->type)) + "; a fill value must be of its variable's type";
    return ClassicHeaderEnd::BadFillValue;
  }
  return ClassicHeaderEnd::Sound;
}

ClassicHeaderEnd checkClassicFile(const std::string& path, std::string& error) {
  // A file that cannot be opened, or is not a regular file, counts as not classic, and error is
  // left as it was.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ClassicHeaderEnd::NotClassic;
  struct stat status;
  ClassicHeaderEnd end = ClassicHeaderEnd::NotClassic;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    ClassicHeader header;
    end = checkClassicHeader(fd, status.st_size, path, header, error);
  }
  close(fd);
  return end;
}
