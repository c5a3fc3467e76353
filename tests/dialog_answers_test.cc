// Console answers: coordinates through the 8-character buffer, years, and true/false answers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "dialog/answers.h"
#include "support/console_harness.h"

namespace {

constexpr float kUnchanged = 7.25f;  // what a coordinate holds before the answer
constexpr float kInf = std::numeric_limits<float>::infinity();

// One line typed at a coordinate prompt, run through the dialog's three steps.
struct CoordinateResult {
  bool hasPoint;
  float value;
};
CoordinateResult coordinate(const std::string& line) {
  ConsoleHarness h(line);
  readAnswer(*h.state);
  CoordinateResult result{answerHasDecimalPoint(*h.state), kUnchanged};
  if (result.hasPoint) answerToReal(*h.state, result.value);
  EXPECT_EQ(result.hasPoint, h.state->answerFlag);
  EXPECT_EQ("", h.output());
  return result;
}

TEST(CoordinateAnswer, ConvertsTheFirstValueOfTheFirstEightColumns) {
  struct Case {
    const char* line;
    float expected;
  };
  const Case cases[] = {
      {"45.\n", 45.0f},
      {".5\n", 0.5f},
      {".\n", 0.0f},
      {"0.1\n", 0.1f},              // rounded once, straight to single precision
      {"1234567.5\n", 1234567.0f},  // the buffer ends at the point
      {"   -45.5\n", -45.5f},
      {"+45.5\n", 45.5f},
      {"45.5 abc\n", 45.5f},
      {"45.5,3\n", 45.5f},
      {"45.5/\n", 45.5f},
      {"45,5.0\n", 45.0f},    // the point only has to be somewhere in the buffer
      {"45.5", 45.5f},        // last line without its line feed
      {"4\r5.5\r\n", 45.5f},  // carriage returns are dropped wherever they stand
      {"45.5\t9\n", 45.5f},
      {"45.5    xyz!\n", 45.5f},  // columns 9 on never reach the buffer
      // Repeat counts: digits 1 to 9 and an asterisk are passed over.
      {"2*45.5\n", 45.5f},
      {"2* 45.5\n", 45.5f},
      {"12*1*4.5\n", 4.5f},
      // Exponents: E, D, Q in either case, or a sign alone as the mark.
      {"1.5E-3\n", 0.0015f},
      {"1.5-3\n", 0.0015f},
      {"1.5E3\n", 1500.0f},
      {"1.5q3\n", 1500.0f},
      {"1.5+3\n", 1500.0f},
      {"1.5d+3\n", 1500.0f},
      {"-.5D1\n", -5.0f},
      {"1.5E\n", 1.5f},
      {"1.5E+\n", 1.5f},
      {".E5\n", 0.0f},
      {"1.E39\n", kInf},  // beyond single precision
      {"-1.E39\n", -kInf},
      {"1.E-50\n", 0.0f},
      // I and N take the rest of the value as it is.
      {"I.\n", kInf},
      {"-inf.\n", -kInf},
      {"+Ix).\n", kInf},
  };
  for (const Case& c : cases) {
    const CoordinateResult result = coordinate(c.line);
    EXPECT_TRUE(result.hasPoint) << "'" << c.line << "'";
    EXPECT_EQ(c.expected, result.value) << "'" << c.line << "'";
  }
}

TEST(CoordinateAnswer, NotANumber) {
  for (const char* line : {"N.\n", "-nan.\n", "n(x).\n"}) {
    EXPECT_TRUE(std::isnan(coordinate(line).value)) << line;
  }
}

TEST(CoordinateAnswer, EmptyValueLeavesTheCoordinateAsItWas) {
  for (const char* line : {",45.5\n", "/ 45.5\n", "  , 1.\n", "2*,4.5\n", "3*/.\n"}) {
    const CoordinateResult result = coordinate(line);
    EXPECT_TRUE(result.hasPoint) << line;
    EXPECT_EQ(kUnchanged, result.value) << line;
  }
}

TEST(CoordinateAnswer, DecimalPointRuleSeesExactlyTheFirstEightColumns) {
  // A tab counts as blanks up to column 8, so a point after it stands in column 9 or later.
  for (const char* line : {"45\n", "\n", "12345678.5\n", "\t45.0\n", "1\t.5\n", "123\t.\n", "1234567 .\n"}) {
    EXPECT_FALSE(coordinate(line).hasPoint) << line;
  }
  EXPECT_EQ(1234567.0f, coordinate("1234567.\n").value);
}

TEST(CoordinateAnswer, EachAnswerTakesOneWholeLine) {
  // A long first line (well beyond one input block) is passed over, and the next answer starts fresh.
  ConsoleHarness h(std::string(200000, '9') + "\n-3.5\n");
  readAnswer(*h.state);
  EXPECT_EQ("99999999", std::string(view(h.state->answerBuffer)));
  readAnswer(*h.state);
  EXPECT_EQ("-3.5    ", std::string(view(h.state->answerBuffer)));
}

TEST(CoordinateAnswerDeathTest, IllegalCharacterEndsTheRun) {
  for (const char* line : {"45.5abc\n", "10*45.0\n", "0*45.0\n", "*45.0\n", "1.5.2\n", "1.5E3.\n", "1.E3E2\n",
                           "1.5-E3\n", "1.5E--3\n", "1.5+3-2\n", "1.E3-2\n", "(45.0)\n", "'45.0'\n", "--5.\n"}) {
    EXPECT_EXIT(
        {
          ConsoleHarness h(line);
          readAnswer(*h.state);
          answerHasDecimalPoint(*h.state);
          float target = 0.0f;
          answerToReal(*h.state, target);
          std::exit(0);
        },
        testing::ExitedWithCode(2), "Illegal character in numeric input")
        << line;
  }
}

TEST(CoordinateAnswerDeathTest, EndOfInputEndsTheRun) {
  EXPECT_EXIT(
      {
        ConsoleHarness h("");
        readAnswer(*h.state);
        std::exit(0);
      },
      testing::ExitedWithCode(2), "reading standard input: Attempt to read past end of file");
}

TEST(YearAnswer, ReadsColumnsOneToFour) {
  struct Case {
    const char* line;
    bool readable;
    int expected;
  };
  const Case cases[] = {
      {"1950\n", true, 1950}, {"1950abc\n", true, 1950}, {" 1950\n", true, 195}, {"19 5\n", true, 195},
      {"195,0\n", true, 195}, {",1950\n", true, 0},      {"\n", true, 0},        {"-190\n", true, -190},
      {"+12\n", true, 12},    {"-\n", true, 0},          {"  7\r\n", true, 7},   {"\t1950\n", true, 0},
      {"2016", true, 2016},   {"19a0\n", false, 0},      {"19.5\n", false, 0},   {"1-90\n", false, 0},
      {"--1\n", false, 0},    {"x\n", false, 0},
  };
  for (const Case& c : cases) {
    ConsoleHarness h(std::string(c.line) + "1234\n");
    int32_t year = 4321;
    EXPECT_EQ(c.readable, readYear(*h.state, year)) << "'" << c.line << "'";
    EXPECT_EQ(c.readable ? c.expected : 4321, year) << "'" << c.line << "'";
    EXPECT_EQ("", h.output());
    // The rest of the line is gone: the next read starts on the next line.
    if (c.line[std::string(c.line).size() - 1] == '\n') {
      EXPECT_TRUE(readYear(*h.state, year));
      EXPECT_EQ(1234, year) << "'" << c.line << "'";
    }
  }
}

TEST(YearAnswerDeathTest, EndOfInputEndsTheRun) {
  EXPECT_EXIT(
      {
        ConsoleHarness h("");
        int32_t year = 0;
        readYear(*h.state, year);
        std::exit(0);
      },
      testing::ExitedWithCode(2), "Attempt to read past end of file");
}

TEST(ConfirmationAnswer, FirstCharacterAfterOnePointDecides) {
  struct Case {
    std::string input;
    bool expected;
  };
  const Case cases[] = {
      {"T\n", true},
      {"t\n", true},
      {".TRUE.\n", true},
      {".t\n", true},
      {"true\n", true},
      {"Trash\n", true},
      {"  T junk\n", true},
      {"2*T\n", true},
      {"2* t\n", true},
      {"2*\nT\n", true},
      {"T", true},
      {"T\r\n", true},
      {"\tT\n", true},
      {"F\n", false},
      {".FALSE.\n", false},
      {"no\n", false},
      {"yes\n", false},
      {"1\n", false},
      {"x\n", false},
      {".\n", false},
      {"..T\n", false},
      {". T\n", false},
      {"10*T\n", false},
      {"2*F\n", false},
      {"*T\n", false},
      // Empty and all-blank lines are passed over.
      {"\n\n  \t \r\nT\n", true},
      {std::string(200000, ' ') + "T\n", true},
  };
  for (const Case& c : cases) {
    for (const bool before : {false, true}) {
      ConsoleHarness h(c.input);
      h.state->answerFlag = before;
      readConfirmation(*h.state);
      EXPECT_EQ(c.expected, h.state->answerFlag) << "'" << c.input << "'";
      EXPECT_EQ("", h.output());
    }
  }
}

TEST(ConfirmationAnswer, EmptyValueKeepsTheFlag) {
  for (const char* input : {",\n", "/\n", "  , T\n", "\n\n/F\n", "3*,F\n"}) {
    for (const bool before : {false, true}) {
      ConsoleHarness h(input);
      h.state->answerFlag = before;
      readConfirmation(*h.state);
      EXPECT_EQ(before, h.state->answerFlag) << input;
    }
  }
}

TEST(ConfirmationAnswer, TakesOneWholeLineOfAnyLength) {
  ConsoleHarness h("T" + std::string(300000, 'x') + "\nF,\n");
  readConfirmation(*h.state);
  EXPECT_TRUE(h.state->answerFlag);
  readConfirmation(*h.state);
  EXPECT_FALSE(h.state->answerFlag);
}

TEST(ConfirmationAnswerDeathTest, EndOfInputEndsTheRun) {
  for (const char* input : {"", "\n  \n\t\n", "2*"}) {
    EXPECT_EXIT(
        {
          ConsoleHarness h(input);
          readConfirmation(*h.state);
          std::exit(0);
        },
        testing::ExitedWithCode(2), "Attempt to read past end of file")
        << "'" << input << "'";
  }
}

}  // namespace
