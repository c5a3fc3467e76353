/*
 * Tests FixedText, text of a fixed length padded with blanks: assignment pads or cuts,
 * concatenation joins whole pieces before assigning, stringclean squeezes blanks out of a prefix,
 * blank fills the text, and composeOutputName adds a suffix to a data file name.
 */
#include <gtest/gtest.h>

#include <string>

#include "text/fixed_text.h"

using namespace std::string_literals;

namespace {

std::string blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

TEST(FixedText, AssignmentPadsOrCuts) {
  FixedText<13> tag;
  // The 11 characters of "scPDSI.dat." get two blanks to fill 13; the ten letters put into 8 lose
  // "IJ".
  assign(tag, "scPDSI.dat.");
  EXPECT_EQ("scPDSI.dat.  ", view(tag));
  FixedText<8> buffer;
  assign(buffer, "ABCDEFGHIJ");
  EXPECT_EQ("ABCDEFGH", view(buffer));
}

TEST(FixedText, ConcatenationKeepsEachPieceWholeThenAssigns) {
  FixedText<8> target;
  // Each piece keeps its own blanks, so "ab  " stays four wide, and only the joined text is cut to
  // the target's 8.
  assign(target, {"ab  ", "cd"});
  EXPECT_EQ("ab  cd  ", view(target));
  assign(target, {"abcde", "fghij"});
  EXPECT_EQ("abcdefgh", view(target));
}

TEST(FixedText, ConcatenationMayReadItsOwnTarget) {
  FixedText<8> target;
  assign(target, "xy");
  // The first piece reads the target's own text while the target is being assigned.
  assign(target, {view(target).substr(0, 2), "z"});
  EXPECT_EQ("xyz     ", view(target));
}

TEST(Stringclean, Table) {
  struct Case {
    std::string text;
    int n;
    std::string expected;
  } cases[] = {
      {" a b c  ", 8, "abc     "},
      {"a     b ", 8, "ab      "},
      {"ab   ", 5, "ab   "},
      {"abcdefgh", 8, "abcdefgh"},
      {"        ", 8, "        "},
      {" a", 1, " a"},
      {" a", 0, " a"},
      {" a b|x y", 4, "ab  |x y"},    // positions after n stay as they were
      {"a\tb \0c"s, 6, "a\tb\0c "s},  // only the character 32 is a blank
      {"(  100x,   20f6.2)" + blanks(47), 65, "(100x,20f6.2)" + blanks(52)},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    // Within the first n characters the non-blank ones move to the front in order and blanks fill
    // the rest of those n; characters from n on are left alone.
    stringclean(text.data(), c.n);
    EXPECT_EQ(c.expected, text) << "'" << c.text << "' n=" << c.n;
  }
}

TEST(Blank, FillsTheWholeText) {
  FixedText<65> text;
  assign(text, "(2040x,60f6.2)");
  blank(text);
  EXPECT_EQ(blanks(65), view(text));
}

TEST(ComposeOutputName, Table) {
  const std::string dataName = "scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new";
  struct Case {
    std::string name;
    std::string suffix;
    std::string expected;
  } cases[] = {
      {dataName, ".TSF", dataName + ".TSF"},
      {dataName, ".XY", dataName + ".XY"},
      {"grid.dat", ".TSF", "grid.dat.TSF"},
      {"a b.dat", ".XY", "ab.dat.XY"},
      {std::string(40, 'n'), ".TSF", std::string(40, 'n') + ".TSF"},
      {std::string(45, 'n'), ".TSF", std::string(40, 'n') + ".TSF"},
  };
  for (const Case& c : cases) {
    FixedText<65> name;
    assign(name, c.name);
    // A name longer than 40 characters is cut to 40 before the suffix, so 45 n's give 40 n's plus
    // ".TSF", and blanks inside go too, "a b.dat" giving "ab.dat.XY".
    const FixedText<65> composed = composeOutputName(name, c.suffix);
    EXPECT_EQ(c.expected + blanks(65 - static_cast<int>(c.expected.size())), view(composed)) << c.name;
  }
}

}  // namespace
