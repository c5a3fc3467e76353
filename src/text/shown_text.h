// Text that came from a file or the command line, made fit to show on a terminal: a region name from a
// GeoJSON file, a field of a regions file, a netCDF file's units or names, an argument. Such text may
// hold anything: escape sequences that retitle or clear the terminal, or a million characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Characters of a text shown whole; a longer one shows its first this many and how long it is.
inline constexpr size_t kShownCharacters = 80;
// A path is shown whole up to the system's own limit of a path: a path cut short cannot be found.
inline constexpr size_t kShownPathCharacters = 4096;

// `text` with every control character (C0, DEL, C1) and every byte that is not part of a UTF-8
// character written as \xNN, a backslash as \\, and, when it has more than `limit` characters,
// only its first `limit` followed by "... (N characters)".
std::string shownText(std::string_view text, size_t limit = kShownCharacters);

// A path from the command line or a file, shown the same way up to kShownPathCharacters.
inline std::string shownPath(std::string_view path) { return shownText(path, kShownPathCharacters); }

// A whole message for the terminal, made of this program's own words and texts that may not have
// been shown through shownText: every control character but the line feeds is escaped, and nothing
// is cut. The last guard before a message is written.
std::string withControlsEscaped(std::string_view message);
