#include "output/year_line.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "text/field_format.h"
#include "textfile/field.h"

namespace {
constexpr int kYearWidth = 4;
constexpr int kValueWidth = 6;
constexpr int kLineLength = 1 + kYearWidth + 12 * kValueWidth;  // 77, then the line end

// The f6.2 text of every hundredths value, indexed by its 16 bits, in the low six bytes; the top byte
// is 1 for a text of asterisks (below -99.99) and 0 otherwise, so that adding up the top bytes of the
// texts a cell takes counts those values. The two bytes past a field are never kept in the file.
std::array<uint64_t, 65536> fieldTexts;
bool fieldTextsMade = false;

void makeFieldTexts() {
  if (fieldTextsMade) return;
  for (uint32_t bits = 0; bits < 65536; ++bits) {
    char text[8] = {};
    formatReal(text, fromHundredths(static_cast<int16_t>(static_cast<uint16_t>(bits))), kValueWidth, 2);
    text[7] = text[0] == '*' ? 1 : 0;
    std::memcpy(&fieldTexts[bits], text, sizeof(uint64_t));
  }
  fieldTextsMade = true;
}

// Whether a field as written shows no number: asterisks, NaN or INF.
bool showsNoNumber(const char* field) { return field[0] == '*' || field[5] == 'N' || field[5] == 'F'; }

// Lines per reservation: a whole cell at once, within the output buffer's reach.
constexpr int32_t kLinesPerPiece = 128;
}  // namespace

int writeYearLine(BufferedWriter& file, int32_t year, const float* january, int64_t stride) {
  char* line = reserve(file, kLineLength + 1);
  line[0] = ' ';
  formatInteger(line + 1, year, kYearWidth);
  char* field = line + 1 + kYearWidth;
  int unshown = 0;
  for (int month = 0; month < 12; ++month, field += kValueWidth) {
    formatReal(field, january[month * stride], kValueWidth, 2);
    unshown += showsNoNumber(field) ? 1 : 0;
  }
  line[kLineLength] = '\n';
  commit(file, kLineLength + 1);
  return unshown;
}

int writeYearLine(BufferedWriter& file, int32_t year, const double* january) {
  char* line = reserve(file, kLineLength + 1);
  line[0] = ' ';
  formatInteger(line + 1, year, kYearWidth);
  char* field = line + 1 + kYearWidth;
  int unshown = 0;
  for (int month = 0; month < 12; ++month, field += kValueWidth) {
    formatReal(field, january[month], kValueWidth, 2);
    unshown += showsNoNumber(field) ? 1 : 0;
  }
  line[kLineLength] = '\n';
  commit(file, kLineLength + 1);
  return unshown;
}

YearLines prepareYearLines(int32_t yrmin, int32_t yearCount) {
  makeFieldTexts();
  YearLines lines;
  lines.yearCount = yearCount;
  for (int32_t slot = 0; slot < yearCount; ++slot) {
    char text[8] = {' '};
    formatInteger(text + 1, yrmin + slot, kYearWidth);
    uint64_t start = 0;
    std::memcpy(&start, text, sizeof start);
    lines.start.push_back(start);
  }
  return lines;
}

int64_t writeYearLines(BufferedWriter& file, const YearLines& lines, const int16_t* hundredths, int64_t stride) {
  // The top bytes of every text taken, joined: such values are rare, so they are counted only in a
  // cell that has any. Adding them up value by value took 19% more time for this loop (whole globe).
  uint64_t marks = 0;
  for (int32_t first = 0; first < lines.yearCount; first += kLinesPerPiece) {
    const int32_t count = std::min(kLinesPerPiece, lines.yearCount - first);
    // Every piece is stored eight bytes wide; the two bytes past a field are overwritten by the next
    // field or the line end, and the last line's spill stays in the reserved slack.
    char* const piece = reserve(file, static_cast<size_t>(count) * (kLineLength + 1) + 8);
    char* line = piece;
    for (int32_t slot = first; slot < first + count; ++slot, line += kLineLength + 1) {
      std::memcpy(line, &lines.start[slot], sizeof(uint64_t));
      const int16_t* january = hundredths + static_cast<int64_t>(slot) * 12 * stride;
      for (int month = 0; month < 12; ++month) {
        const uint16_t bits = static_cast<uint16_t>(january[month * stride]);
        const uint64_t text = fieldTexts[bits];
        std::memcpy(line + 1 + kYearWidth + month * kValueWidth, &text, sizeof(uint64_t));
        marks |= text;
      }
      line[kLineLength] = '\n';
    }
    commit(file, static_cast<size_t>(line - piece));
  }
  if ((marks >> 56) == 0) return 0;
  int64_t unshown = 0;
  for (int64_t k = 0; k < int64_t{lines.yearCount} * 12; ++k) {
    unshown += static_cast<int64_t>(fieldTexts[static_cast<uint16_t>(hundredths[k * stride])] >> 56);
  }
  return unshown;
}
