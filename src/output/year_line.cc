#include "output/year_line.h"

#include "text/field_format.h"

namespace {
constexpr int kYearWidth = 4;
constexpr int kValueWidth = 6;
constexpr int kLineLength = 1 + kYearWidth + 12 * kValueWidth;  // 77, then the line end
}  // namespace

void writeYearLine(OutputFile& file, int32_t year, const float* january, int64_t stride) {
  char* line = reserveRecord(file, kLineLength + 1);
  line[0] = ' ';
  formatInteger(line + 1, year, kYearWidth);
  char* field = line + 1 + kYearWidth;
  for (int month = 0; month < 12; ++month, field += kValueWidth) {
    formatReal(field, january[month * stride], kValueWidth, 2);
  }
  line[kLineLength] = '\n';
  commitRecord(file, kLineLength + 1);
}
