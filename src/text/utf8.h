// UTF-8 as names, messages and the manifest take it: one character at a time, strictly.
#pragma once

#include <cstddef>
#include <string_view>

// The length of the UTF-8 character that starts at text[at], with its code point, or 0 when the bytes
// there are not one (a stray continuation byte, a cut or overlong sequence, a surrogate, beyond U+10FFFF).
inline size_t utf8Length(std::string_view text, size_t at, unsigned& codePoint) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned lead = byte(at);
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  size_t length = 0;
  unsigned min = 0;
  if ((lead & 0xe0) == 0xc0) {
    length = 2, min = 0x80, codePoint = lead & 0x1f;
  } else if ((lead & 0xf0) == 0xe0) {
    length = 3, min = 0x800, codePoint = lead & 0x0f;
  } else if ((lead & 0xf8) == 0xf0) {
    length = 4, min = 0x10000, codePoint = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xc0) != 0x80) return 0;
    codePoint = codePoint << 6 | (byte(at + i) & 0x3f);
  }
  if (codePoint < min || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff)) return 0;
  return length;
}

inline size_t utf8Length(std::string_view text, size_t at) {
  unsigned codePoint = 0;
  return utf8Length(text, at, codePoint);
}
