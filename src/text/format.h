// Formatted records: one interpreter of the format notation for every line the program writes.
//
// A format text such as "(1x,i4,12f6.2)" is parsed at compile time by the _fmt literal, so a write
// never parses text and a malformed format text does not compile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "text/characters.h"
#include "text/fixed_text.h"

enum class FormatItemKind : uint8_t { Literal, Skip, RecordEnd, HoldOpen, Integer, Real, Text };

struct FormatItem {
  FormatItemKind kind;
  uint8_t width;       // I and F
  uint8_t decimals;    // F
  uint16_t count;      // repeat count of I, F and A; columns of nX
  uint16_t textStart;  // literal: its characters in Format::literals
  uint16_t textLength;
};

struct Format {
  static constexpr int kMaxItems = 32;
  static constexpr int kMaxLiteralChars = 256;
  FormatItem items[kMaxItems];
  int itemCount;
  char literals[kMaxLiteralChars];
};

namespace format_detail {
// Not constexpr on purpose: reaching it while a format text is parsed at compile time is a compile error.
void malformedFormatText(const char* why);

constexpr Format parseFormat(std::string_view text) {
  Format f{};
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && text[i] == ' ') ++i;
  };
  auto number = [&] {
    int n = 0;
    while (i < text.size() && isDigit(text[i])) n = n * 10 + (text[i++] - '0');
    return n;
  };
  auto add = [&](FormatItem item) {
    if (f.itemCount == Format::kMaxItems) malformedFormatText("too many items");
    f.items[f.itemCount++] = item;
  };
  int literalUsed = 0;
  skipBlanks();
  if (i == text.size() || text[i] != '(') malformedFormatText("no opening parenthesis");
  ++i;
  for (;;) {
    skipBlanks();
    if (i == text.size()) malformedFormatText("no closing parenthesis");
    const char c = text[i];
    if (c == ')') break;  // anything after it is ignored
    if (c == ',') {
      ++i;
      continue;
    }
    if (c == '/') {
      ++i;
      add({FormatItemKind::RecordEnd, 0, 0, 1, 0, 0});
      continue;
    }
    if (c == '$') {
      ++i;
      add({FormatItemKind::HoldOpen, 0, 0, 1, 0, 0});
      continue;
    }
    if (c == '\'') {
      ++i;
      const int start = literalUsed;
      for (;;) {
        if (i == text.size()) malformedFormatText("unterminated literal");
        if (text[i] == '\'') {
          if (i + 1 < text.size() && text[i + 1] == '\'') {
            i += 1;
          } else {
            ++i;
            break;
          }
        }
        if (literalUsed == Format::kMaxLiteralChars) malformedFormatText("literals too long");
        f.literals[literalUsed++] = text[i++];
      }
      add({FormatItemKind::Literal, 0, 0, 1, static_cast<uint16_t>(start), static_cast<uint16_t>(literalUsed - start)});
      continue;
    }
    int count = 1;
    if (isDigit(c)) {
      count = number();
      skipBlanks();
      if (i == text.size()) malformedFormatText("count without descriptor");
    }
    const char letter = lower(text[i++]);
    if (letter == 'x') {
      add({FormatItemKind::Skip, 0, 0, static_cast<uint16_t>(count), 0, 0});
    } else if (letter == 'a') {
      add({FormatItemKind::Text, 0, 0, static_cast<uint16_t>(count), 0, 0});
    } else if (letter == 'i') {
      if (i == text.size() || !isDigit(text[i])) malformedFormatText("I without width");
      const int width = number();
      add({FormatItemKind::Integer, static_cast<uint8_t>(width), 0, static_cast<uint16_t>(count), 0, 0});
    } else if (letter == 'f') {
      if (i == text.size() || !isDigit(text[i])) malformedFormatText("F without width");
      const int width = number();
      if (i == text.size() || text[i] != '.') malformedFormatText("F without decimals");
      ++i;
      const int decimals = number();
      add({FormatItemKind::Real, static_cast<uint8_t>(width), static_cast<uint8_t>(decimals),
           static_cast<uint16_t>(count), 0, 0});
    } else {
      malformedFormatText("unknown descriptor");
    }
  }
  return f;
}

template <size_t N>
struct FormatLiteral {
  char text[N];
  consteval FormatLiteral(const char (&s)[N]) {
    for (size_t k = 0; k < N; ++k) text[k] = s[k];
  }
};
}  // namespace format_detail

template <format_detail::FormatLiteral S>
consteval Format operator""_fmt() {
  return format_detail::parseFormat(std::string_view(S.text, sizeof(S.text) - 1));
}

// One value handed to a write: INTEGER, REAL or text.
struct FormatValue {
  enum class Kind : uint8_t { Integer, Real, Text };
  Kind kind;
  int32_t integer = 0;
  float real = 0.0f;
  const char* text = nullptr;
  int textLength = 0;

  FormatValue(int32_t v) : kind(Kind::Integer), integer(v) {}
  FormatValue(float v) : kind(Kind::Real), real(v) {}
  FormatValue(std::string_view v) : kind(Kind::Text), text(v.data()), textLength(static_cast<int>(v.size())) {}
  template <int L>
  FormatValue(const FixedText<L>& v) : kind(Kind::Text), text(v.chars), textLength(L) {}
};

struct Console;
struct BufferedWriter;

// The longest record any format text of the program can build, with room to spare.
constexpr int kMaxRecordLength = 1024;

// Writes the records that `format` makes of `values` to the console (written out at once, also when
// "$" leaves the line open; false when that fails), to a buffered file (its writer keeps a failure),
// or into a text (an internal record: the characters from its first position on, the rest blanks, no
// line end).
bool writeFormatted(Console& console, const Format& format, std::initializer_list<FormatValue> values = {});
void writeFormatted(BufferedWriter& file, const Format& format, std::initializer_list<FormatValue> values = {});
void writeFormatted(char* text, int length, const Format& format, std::initializer_list<FormatValue> values = {});

template <int L>
void writeFormatted(FixedText<L>& text, const Format& format, std::initializer_list<FormatValue> values = {}) {
  writeFormatted(text.chars, L, format, values);
}
