// A number given on a sample generator's command line: the whole text, or it is refused.
#pragma once

#include <charconv>
#include <cstring>
#include <system_error>

template <typename T>
bool parseNumber(const char* text, T& value) {
  const char* end = text + std::strlen(text);
  const auto result = std::from_chars(text, end, value);
  return result.ec == std::errc() && result.ptr == end && end != text;
}
