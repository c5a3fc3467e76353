// Which data file an extraction reads.
#pragma once

#include <cstdint>
#include <string>

// The data file: as given, else the default name in the current folder, else beside the program.
// False with `error` set when none is there.
bool findDataFile(const std::string& given, std::string& path, std::string& error);

// A record this much longer than the data file's own (4321 characters with the line feed) shows that
// the file is not a data file (a binary file, a device without line ends): the run ends there instead
// of searching on. Blanks or carriage returns could never make a record of the file this long.
inline constexpr int64_t kDataRecordLimit = 65536;
