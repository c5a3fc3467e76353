/*
 * Turns a format text such as "(2040x,60f6.2)" into a row-read plan and back: parseItems collects
 * the counted items, planRowRead then checks them against the value count, and formatTextOf writes
 * a plan's items in the same notation.
 */
#include "support/row_read_text.h"

#include <vector>

#include "text/characters.h"

namespace {

// Takes the items of the text apart; false when the text is not a list of counted X and F6.2 items.
bool parseItems(std::string_view text, RowReadPlan& plan) {
  // Blanks are dropped and letters lowered before parsing; only the first 128 non-blank characters
  // are kept.
  char c[128];
  size_t n = 0;
  for (const char ch : text) {
    if (ch != ' ' && n < sizeof c) c[n++] = lower(ch);
  }
  size_t i = 0;
  if (i == n || c[i] != '(') return false;
  ++i;
  bool zeroCount = false;
  for (;;) {
    if (i == n) return false;
    if (c[i] == ')') break;
    if (c[i] == ',') {
      ++i;
      continue;
    }
    // A missing count means 1, so "x" is one skipped column; a count above 1000000000 fails the
    // parse, which keeps it within int32_t.
    int64_t count = 1;
    if (isDigit(c[i])) {
      count = 0;
      while (i < n && isDigit(c[i])) {
        count = count * 10 + (c[i++] - '0');
        if (count > 1000000000) return false;
      }
    }
    // A zero count does not stop the parse; the whole text is still checked and then refused at
    // the end.
    if (count == 0) zeroCount = true;
    if (i == n) return false;
    RowReadItem& item = plan.items.emplace_back();
    item.count = static_cast<int32_t>(count);
    if (c[i] == 'x') {
      item.skip = true;
      ++i;
    } else if (c[i] == 'f' && n - i >= 4 && c[i + 1] == '6' && c[i + 2] == '.' && c[i + 3] == '2') {
      item.skip = false;
      i += 4;
    } else {
      return false;
    }
  }
  return !zeroCount;
}

}  // namespace

RowReadPlan planFromFormatText(std::string_view text, int64_t valueCount) {
  RowReadPlan items;
  // A negative value count or a text that does not parse gives a plan with no items that keeps
  // only valueCount.
  if (valueCount < 0 || !parseItems(text, items)) {
    RowReadPlan invalid;
    invalid.valueCount = valueCount;
    return invalid;
  }
  return planRowRead(std::move(items.items), valueCount, true);
}

std::string formatTextOf(const RowReadPlan& plan) {
  std::string text = "(";
  for (size_t i = 0; i < plan.items.size(); ++i) {
    if (i > 0) text += ",";
    text += std::to_string(plan.items[i].count) + (plan.items[i].skip ? "x" : "f6.2");
  }
  return text + ")";
}
