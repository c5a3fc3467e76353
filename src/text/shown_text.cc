#include "text/shown_text.h"

#include "text/utf8.h"

namespace {

// C0, DEL and C1 (which some terminals take as the start of an escape sequence too).
bool isControl(unsigned codePoint) { return codePoint < 0x20 || (codePoint >= 0x7f && codePoint < 0xa0); }

void appendEscaped(std::string& out, unsigned char byte) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out.append("\\x").append(1, kDigits[byte >> 4]).append(1, kDigits[byte & 15]);
}

// Appends the character at text[at] as shown and returns its length in bytes.
size_t appendShown(std::string& out, std::string_view text, size_t at, bool keepLineFeeds, bool escapeBackslash) {
  unsigned codePoint = 0;
  const size_t length = utf8Length(text, at, codePoint);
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
    const size_t length = utf8Length(text, at, codePoint);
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
