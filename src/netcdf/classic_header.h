// The header of a classic netCDF file (CDF-1, 64-bit offset CDF-2, CDF-5), read and checked against the
// file's size before the library opens the file. The library takes what a header claims on trust: a
// variable whose data lies past the end of a cut file reads as zeros, and a damaged count makes it
// allocate and read for a minute before it fails. Here every count, name, attribute and offset is
// bounded by the bytes the file holds, so that checking any header costs at most about the file's
// size in memory and one read of its header.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How the check of a file ended.
enum class ClassicHeaderEnd {
  NotClassic,    // no classic header at the start: the file is the library's (netCDF-4) or no netCDF file
  Sound,         // every variable's data lies within the file
  Damaged,       // the header claims what no file of its size can hold, or does not read
  Truncated,     // a variable's data, or a record of it, would lie past the end of the file
  BadFillValue,  // a variable's _FillValue is not of the variable's type (the library refuses the file)
  Unreadable,    // the file cannot be read (the system's error in the message)
};

// One variable as the header describes it. Its name lies in the header's bytes.
struct ClassicVariable {
  int64_t nameAt = 0;
  int64_t nameLength = 0;
  int32_t type = 0;       // the netCDF type code
  bool record = false;    // its first dimension is the unlimited one
  int64_t begin = 0;      // where its data (its first record's) starts
  int64_t bytes = 0;      // its data (one record's) in bytes, without padding
  int64_t neededEnd = 0;  // just past its last byte in the file: of its last record for a record variable
};

struct ClassicHeader {
  int version = 0;  // 1, 2 or 5
  int64_t fileSize = 0;
  int64_t headerEnd = 0;            // just past the header
  int64_t records = 0;              // of the unlimited dimension; -1 for a file still being written
  std::string recordDimension;      // empty without one
  int64_t recordBytes = 0;          // one record of all record variables
  std::vector<unsigned char> read;  // the file's first bytes as read, the whole header among them
  std::vector<ClassicVariable> variables;
};

std::string_view variableName(const ClassicHeader& header, const ClassicVariable& variable);

// Reads and checks the header of the open file `fd` of `fileSize` bytes; `path` names it in `error`,
// which is one line for every end but NotClassic and Sound:
//   "PATH is truncated: it holds N bytes, variable V needs M (R records along time)"
//   "PATH is a damaged netCDF file: its header claims 2147483647 dimensions, more than its 1200 bytes
//    can hold (at byte 12)"
//   "the variable V of PATH has a _FillValue of type short, where its values are float"
ClassicHeaderEnd checkClassicHeader(int fd, int64_t fileSize, const std::string& path, ClassicHeader& header,
                                    std::string& error);

// The same for the file at `path`, opened for the check and closed again. NotClassic also when it
// cannot be opened: the library then says why.
ClassicHeaderEnd checkClassicFile(const std::string& path, std::string& error);
