// ASCII text as every parser and message of the program treats it, whatever the locale: letter case
// is that of A-Z only, and the blanks around a text are those its reader names.
#pragma once

#include <string>
#include <string_view>

#include "text/shown_text.h"

constexpr bool isDigit(int c) { return c >= '0' && c <= '9'; }
constexpr bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

constexpr char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string lowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lower(c);
  return out;
}

constexpr bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The blank alone (character 32): what pads a fixed-length text.
inline constexpr std::string_view kBlank = " ";
// Blanks and tabs: what stands around a field of a regions file, a --box value or an AR6 list.
inline constexpr std::string_view kBlanksAndTabs = " \t";
// What the C library's isspace takes in the "C" locale: the white space of a netCDF attribute.
inline constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

// `text` without the characters of `blanks` at either end.
constexpr std::string_view trimmed(std::string_view text, std::string_view blanks = kBlanksAndTabs) {
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A name or a value as given, in single quotes, fit for the terminal: a control character in it (a line
// break in a quoted field of a regions file, or in an argument) escaped, so that the message stays one
// line, and a text of thousands of characters cut.
// Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal + std::string.
inline std::string quoted(std::string_view text) {
  std::string out = "'";
  out += shownText(text);
  out += '\'';
  return out;
}
