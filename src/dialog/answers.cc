#include "dialog/answers.h"

#include <cstdlib>
#include <limits>
#include <string_view>

#include "text/characters.h"
#include "text/console.h"

void endAtEndOfInput() { ioErrorEnd("reading", "standard input", kReadPastEnd); }

namespace {

// A line read from a console whose reading failed: the run ends at once, before the line is used.
void checkInput(const Console& console) {
  if (console.inError != 0) ioErrorEndErrno("reading", "standard input", console.inError);
}

}  // namespace

void readAnswer(RunState& state) {
  char columns[8];
  const int kept = readLine(state.files.console, columns, 8);
  checkInput(state.files.console);
  if (kept < 0) endAtEndOfInput();
  assign(state.answerBuffer, std::string_view(columns, static_cast<size_t>(kept)));
}

bool answerHasDecimalPoint(RunState& state) {
  state.answerFlag = false;
  for (const char c : state.answerBuffer.chars) {
    if (c == '.') state.answerFlag = true;
  }
  return state.answerFlag;
}

namespace {

bool isBlankOrTab(int c) { return c == ' ' || c == '\t'; }
bool endsValue(int c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }
bool isRepeatDigit(int c) { return c >= '1' && c <= '9'; }

}  // namespace

bool firstFreeFormValue(std::string_view text, std::string_view& value) {
  size_t at = 0;
  for (;;) {
    while (at < text.size() && isBlankOrTab(text[at])) ++at;
    if (at == text.size() || text[at] == ',' || text[at] == '/') return false;
    size_t end = at;
    while (end < text.size() && !endsValue(text[end])) ++end;
    size_t digits = at;
    while (digits < end && isRepeatDigit(text[digits])) ++digits;
    if (digits > at && digits < end && text[digits] == '*') {
      at = digits + 1;  // a repeat count: the value that follows it is the one used
      continue;
    }
    value = text.substr(at, end - at);
    return true;
  }
}

bool convertReal(std::string_view text, float& result) {
  size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  if (at < text.size()) {
    const char c = text[at];
    if (c == 'I' || c == 'i') {
      result = negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
      return true;
    }
    if (c == 'N' || c == 'n') {
      result = std::numeric_limits<float>::quiet_NaN();
      return true;
    }
  }

  // The value is rebuilt in a canonical form and rounded once, straight to single precision, by the
  // C library (the process keeps the "C" locale, so its decimal point is '.').
  std::string_view integerDigits, fractionDigits, exponentDigits;
  bool point = false, mark = false, sign = false, exponentNegative = false;
  bool afterLetter = false;  // the previous character was an exponent letter
  size_t digitsStart = at;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    const bool letterBefore = afterLetter;
    afterLetter = false;
    if (isDigit(c)) continue;
    if (c == '.') {
      if (point || mark) return false;
      integerDigits = text.substr(digitsStart, at - digitsStart);
      point = true;
      digitsStart = at + 1;
    } else if (isExponentLetter(c)) {
      if (mark) return false;
      (point ? fractionDigits : integerDigits) = text.substr(digitsStart, at - digitsStart);
      mark = true;
      afterLetter = true;
      digitsStart = at + 1;
    } else if (c == '+' || c == '-') {
      // A sign is the exponent mark itself, or the exponent's sign right after its letter.
      if (sign || (mark && !letterBefore)) return false;
      if (!mark) (point ? fractionDigits : integerDigits) = text.substr(digitsStart, at - digitsStart);
      sign = true;
      mark = true;
      exponentNegative = c == '-';
      digitsStart = at + 1;
    } else {
      return false;
    }
  }
  const std::string_view lastDigits = text.substr(digitsStart);
  if (mark) {
    exponentDigits = lastDigits;
  } else if (point) {
    fractionDigits = lastDigits;
  } else {
    integerDigits = lastDigits;
  }

  // At most 8 characters reach here, so the canonical text stays short.
  char canonical[48];
  size_t length = 0;
  auto append = [&](std::string_view piece, char ifEmpty) {
    if (piece.empty()) {
      canonical[length++] = ifEmpty;
      return;
    }
    for (const char c : piece) canonical[length++] = c;
  };
  if (negative) canonical[length++] = '-';
  append(integerDigits, '0');
  canonical[length++] = '.';
  append(fractionDigits, '0');
  canonical[length++] = 'e';
  if (exponentNegative) canonical[length++] = '-';
  append(exponentDigits, '0');
  canonical[length] = '\0';
  // Out of range gives an infinity, below the smallest value a zero: both are what is wanted.
  result = std::strtof(canonical, nullptr);
  return true;
}

void answerToReal(RunState& state, float& target) {
  std::string_view value;
  if (!firstFreeFormValue(view(state.answerBuffer), value)) return;
  float converted;
  if (!convertReal(value, converted)) ioErrorEnd("reading", "standard input", kIllegalCharacter);
  target = converted;
}

bool readYear(RunState& state, int32_t& target) {
  char columns[4];
  const int kept = readLine(state.files.console, columns, 4);
  checkInput(state.files.console);
  if (kept < 0) endAtEndOfInput();
  return convertYearField(std::string_view(columns, static_cast<size_t>(kept)), target);
}

bool convertYearField(std::string_view columns, int32_t& target) {
  const int kept = static_cast<int>(columns.size() < 4 ? columns.size() : 4);
  // The field ends before a comma; blanks anywhere in it are removed.
  char field[4];
  int length = 0;
  for (int k = 0; k < kept && columns[k] != ','; ++k) {
    if (columns[k] != ' ') field[length++] = columns[k];
  }
  int at = 0;
  bool negative = false;
  if (at < length && (field[at] == '+' || field[at] == '-')) negative = field[at++] == '-';
  int32_t value = 0;
  for (; at < length; ++at) {
    if (!isDigit(field[at])) return false;
    value = value * 10 + (field[at] - '0');
  }
  target = negative ? -value : value;
  return true;
}

namespace {

void scanConfirmation(RunState& state) {
  // The line is scanned character by character and never kept, so a line of any length is fine.
  Console& console = state.files.console;
  LineCursor cursor;
  if (!beginLine(console, cursor)) {
    checkInput(console);
    endAtEndOfInput();
  }
  int c = nextChar(cursor);
  for (;;) {
    while (isBlankOrTab(c)) c = nextChar(cursor);
    if (c < 0) {
      // Empty and all-blank lines are passed over without a new prompt.
      if (!beginLine(console, cursor)) {
        checkInput(console);
        endAtEndOfInput();
      }
      c = nextChar(cursor);
      continue;
    }
    if (c == ',' || c == '/') {
      skipRestOfLine(cursor);  // an empty value: the flag stays as it was
      return;
    }
    if (!isRepeatDigit(c)) break;
    while (isRepeatDigit(c)) c = nextChar(cursor);
    if (c != '*') {
      state.answerFlag = false;  // a value that starts with a digit
      skipRestOfLine(cursor);
      return;
    }
    c = nextChar(cursor);  // past a repeat count: the value that follows it is the one used
  }
  if (c == '.') c = nextChar(cursor);
  state.answerFlag = c == 'T' || c == 't';
  skipRestOfLine(cursor);
}

}  // namespace

void readConfirmation(RunState& state) {
  Console& console = state.files.console;
  scanConfirmation(state);
  // Nothing is shown while the line is scanned, so a failed read is as well reported after it.
  checkInput(console);
}
