#include "text/shown_text.h"

namespace {

// The length of the UTF-8 character that starts at text[at], or 0 when the bytes there are not one
// (a stray continuation byte, a cut or overlong sequence, a surrogate, beyond U+10FFFF).
size_t characterLength(std::string_view text, size_t at, unsigned& codePoint) {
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

// C0, DEL and C1 (which some terminals take as the start of an escape sequence too).
bool isControl(unsigned codePoint) { return codePoint < 0x20 || (codePoint >= 0x7f && codePoint < 0xa0); }

void appendEscaped(std::string& out, unsigned char byte) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out.append("\\x").append(1, kDigits[byte >> 4]).append(1, kDigits[byte & 15]);
}

// Appends the character at text[at] as shown and returns its length in bytes.
size_t appendShown(std::string& out, std::string_view text, size_t at, bool keepLineFeeds, bool escapeBackslash) {
  unsigned codePoint = 0;
  const size_t length = characterLength(text, at, codePoint);
  if (length == 0) {
    appendEscaped(out, static_cast<unsigned char>(text[at]));
    return 1;
  }
  if (isControl(codePoint) && !(keepLineFeeds && codePoint == '\n')) {
    for (size_t i = 0; i < length; ++i) appendEscaped(out, static_cast<unsigned char>(text[at + i]));
  } else if (codePoint == '\\' && escapeBackslash) {
    out.append("\\\\");
  } else {
    out.append(text.substr(at, length));
  }
  return length;
}

}  // namespace

std::string shownText(std::string_view text, size_t limit) {
  std::string out;
  out.reserve(text.size() < limit ? text.size() : limit);
  size_t at = 0;
  size_t characters = 0;
  while (at < text.size() && characters < limit) {
    at += appendShown(out, text, at, false, true);
    ++characters;
  }
  if (at == text.size()) return out;
  // The rest is only counted, a character at a time as above, so the count is what was shown of it.
  while (at < text.size()) {
    unsigned codePoint = 0;
    const size_t length = characterLength(text, at, codePoint);
    at += length == 0 ? 1 : length;
    ++characters;
  }
  return out + "... (" + std::to_string(characters) + " characters)";
}

std::string withControlsEscaped(std::string_view message) {
  std::string out;
  out.reserve(message.size());
  for (size_t at = 0; at < message.size();) at += appendShown(out, message, at, true, false);
  return out;
}
