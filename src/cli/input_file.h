// A file the command line reads whole: a regions file, a GeoJSON file. Such a file may be anything a
// path leads to: /dev/zero, a pipe that never closes, a binary file. It is read with limits no real
// regions file comes near, and stops at them instead of filling the memory.
#pragma once

#include <cstdint>
#include <string>

// The most a file is read to, and the longest line of a file read by lines (a GeoJSON file may well be
// one line of hundreds of megabytes).
inline constexpr int64_t kInputFileLimit = int64_t{1} << 30;
inline constexpr int64_t kInputLineLimit = int64_t{1} << 20;

enum class InputLines { Any, Limited };

// The whole content of the file at `path` into `text`. False with `problem` saying why, without the
// file's name: the system's reason it could not be read, a size or (with InputLines::Limited) a line
// beyond the limits, or a NUL byte, which no text file holds.
bool readInputFile(const std::string& path, InputLines lines, std::string& text, std::string& problem);
