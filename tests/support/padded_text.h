// Expected lines of fixed width, as the program's records are written.
#pragma once

#include <string>

// `text` with blanks added up to `length` characters.
inline std::string pad(const std::string& text, size_t length) { return text + std::string(length - text.size(), ' '); }
