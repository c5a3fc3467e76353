// Fixed-length texts: every text of the program has a declared length and is padded with blanks.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string_view>

// A text of exactly L characters, positions 1..L. Trailing blanks are part of its value.
template <int L>
struct FixedText {
  static_assert(L > 0);
  char chars[L];
};

template <int L>
constexpr int length(const FixedText<L>&) {
  return L;
}

template <int L>
std::string_view view(const FixedText<L>& text) {
  return {text.chars, L};
}

// Assignment of `source` to the `length` characters at `target`: a longer source is cut, a shorter one
// is padded with blanks. Source and target may overlap.
void assignText(char* target, int length, std::string_view source);

template <int L>
void assign(FixedText<L>& target, std::string_view source) {
  assignText(target.chars, L, source);
}

// Concatenation assigned right away: each piece is kept whole, trailing blanks included, then the
// whole is assigned to the target by the assignment rule.
void assignConcatenation(char* target, int length, std::initializer_list<std::string_view> pieces);

template <int L>
void assign(FixedText<L>& target, std::initializer_list<std::string_view> pieces) {
  assignConcatenation(target.chars, L, pieces);
}

// Removes the blanks among positions 1..n of `text`, packing the other characters to the front and
// filling the freed positions up to n with blanks. Positions after n are left alone; n <= 1 does nothing.
void stringclean(char* text, int n);

template <int L>
void stringclean(FixedText<L>& text, int n) {
  stringclean(text.chars, n < L ? n : L);
}

// Every position of the text becomes a blank.
template <int L>
void blank(FixedText<L>& text) {
  std::memset(text.chars, ' ', L);
}

// The name of an output file: the first 40 characters of the data file name, then the suffix, with
// every blank removed.
FixedText<65> composeOutputName(const FixedText<65>& dataFileName, std::string_view suffix);
