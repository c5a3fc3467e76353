// Text from files and the command line as the terminal is shown it: control characters and broken
// UTF-8 escaped, long texts cut with their length, whole messages kept to their own line feeds.
#include <gtest/gtest.h>

#include <string>

#include "text/shown_text.h"

namespace {

TEST(ShownText, ControlsAndBrokenCharactersAreEscapedAndLongTextsCut) {
  std::string escapes;  // the first 80 of a million escape characters, as shown
  for (int i = 0; i < 80; ++i) escapes += "\\x1b";
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"alps", "alps"},
      {"Z\xc3\xbcrich", "Z\xc3\xbcrich"},                         // a letter of two bytes
      {"\x1b]0;title\x07\x1b[2J", "\\x1b]0;title\\x07\\x1b[2J"},  // retitle, clear screen
      {"a\nb\tc\rd\x7f", "a\\x0ab\\x09c\\x0dd\\x7f"},             // line ends, tab, DEL
      {"\xc2\x9b"
       "31m",
       "\\xc2\\x9b31m"},  // C1 CSI as UTF-8
      {"\x9b"
       "31m \xff \xe2\x82",
       "\\x9b31m \\xff \\xe2\\x82"},                            // stray, invalid and cut bytes
      {"\xc0\xaf \xed\xa0\x80", "\\xc0\\xaf \\xed\\xa0\\x80"},  // overlong, surrogate
      {"back\\slash", "back\\\\slash"},
      {std::string(80, 'x'), std::string(80, 'x')},
      {std::string(81, 'x'), std::string(80, 'x') + "... (81 characters)"},
      {std::string(1000000, '\x1b'), escapes + "... (1000000 characters)"},
      {std::string(79, 'x') + "\xc3\xbc\xc3\xbc", std::string(79, 'x') + "\xc3\xbc... (81 characters)"},
  };
  for (const auto& c : cases) EXPECT_EQ(shownText(c.text), c.shown) << c.text.substr(0, 20);
  EXPECT_EQ(shownPath(std::string(5000, 'p')), std::string(4096, 'p') + "... (5000 characters)");
}

TEST(ShownText, AMessageKeepsItsLineFeedsAndIsNeverCut) {
  EXPECT_EQ(withControlsEscaped("gridsifter: \x1b[2Jgone\nnext line\n"), "gridsifter: \\x1b[2Jgone\nnext line\n");
  EXPECT_EQ(withControlsEscaped("back\\slash"), "back\\slash");
  const std::string long_(100000, 'y');
  EXPECT_EQ(withControlsEscaped(long_), long_);
}

}  // namespace
