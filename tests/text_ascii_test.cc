// The one ASCII helper of every parser and message: letter case of A-Z only, the blanks each reader
// names, and quoting that keeps a message on one line and fit for the terminal.
#include <gtest/gtest.h>

#include <string>

#include "text/ascii.h"

namespace {

TEST(Ascii, TrimsOnlyTheBlanksItIsGiven) {
  // A fixed-length text is padded with blanks alone: a tab is part of it.
  EXPECT_EQ("a b", trimmed("  a b   ", kBlank));
  EXPECT_EQ("", trimmed("    ", kBlank));
  EXPECT_EQ("\ta", trimmed("\ta ", kBlank));
  EXPECT_EQ("a b", trimmed("\t a b \t"));
  EXPECT_EQ("\na", trimmed("\na\t"));
  EXPECT_EQ("a", trimmed("\r\n\v\f a \t\n", kWhiteSpace));
  EXPECT_EQ("", trimmed("", kWhiteSpace));
}

TEST(Ascii, LetterCaseIsThatOfAToZOnly) {
  EXPECT_EQ("days since 1900-01-01", lowerCase("Days SINCE 1900-01-01"));
  EXPECT_EQ("\xc3\x9c", lowerCase("\xc3\x9c"));  // a letter beyond ASCII stays as it is
  EXPECT_TRUE(sameIgnoringCase("Table", "tABLE"));
  EXPECT_FALSE(sameIgnoringCase("table", "tables"));
  EXPECT_FALSE(sameIgnoringCase("a[", "A{"));  // '[' and '{' are 32 apart, but no letters
}

TEST(Ascii, QuotedKeepsAMessageOnOneLine) {
  EXPECT_EQ("'alps'", quoted("alps"));
  EXPECT_EQ("''", quoted(""));
  EXPECT_EQ("'a\\x0ab\\x09c\\x7f'", quoted("a\nb\tc\x7f"));
  EXPECT_EQ("'z\xc3\xbcrich'", quoted("z\xc3\xbcrich"));
}

}  // namespace
