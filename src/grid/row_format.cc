#include "grid/row_format.h"

#include "grid/geometry.h"
#include "text/format.h"

namespace {

constexpr int kRecordCharacters = kGridColumns * kFieldWidth;

// Writes `number` right-justified into the five characters from 1-based position `position` on.
void writeCount(FixedText<65>& text, int position, int32_t number) {
  static constexpr Format kCount = "(i5)"_fmt;
  writeFormatted(text.chars + (position - 1), 5, kCount, {number});
}

// Copies a template into the text's first positions; the rest stays blank.
void copyTemplate(FixedText<65>& text, std::string_view literal) {
  literal.copy(text.chars, literal.size());
}

}  // namespace

// The counts are written into fixed templates and the blanks removed afterwards, so the text holds
// exactly the digits each count needs.
void composeRowReadFormat(RunState& state) {
  const SelectionWindow& w = state.window;
  FixedText<65>& text = state.rowReadFormat;
  blank(text);
  if (!w.crossesDateLine) {
    // Columns west of the box are skipped; a box from column 1 has nothing to skip.
    const int32_t skippedColumns = w.colFirst - 1;
    if (skippedColumns <= 0) {
      copyTemplate(text, "(            f6.2)");
    } else {
      copyTemplate(text, "(     x,     f6.2)");
      writeCount(text, 2, skippedColumns * kFieldWidth);
    }
    writeCount(text, 9, w.colCount1);
  } else {
    // Segment 1 starts at the record's first field, segment 2 ends at its last; the columns between
    // them are skipped.
    const int32_t gap = kGridColumns - w.colCount1 - w.colCount2;
    if (gap > 0) {
      copyTemplate(text, "(     f6.2,     x,      f6.2)");
      writeCount(text, 12, kRecordCharacters - (w.colCount1 + w.colCount2) * kFieldWidth);
    } else {
      copyTemplate(text, "(     f6.2,             f6.2)");
    }
    writeCount(text, 2, w.colCount1);
    writeCount(text, 20, w.colCount2);
  }
  stringclean(text, 65);
}
