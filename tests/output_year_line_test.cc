// The year line writer gives the bytes of its format text for every kind of value.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "dialog/run_files.h"
#include "grid/hundredths.h"
#include "output/year_line.h"
#include "support/file_contents.h"
#include "support/temp_path.h"

namespace {

TEST(YearLine, SameBytesAsItsFormatText) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Rounding at the last decimal, signs of values that round to zero, the widest values that fit,
  // values too wide for the field, and the values that are not numbers.
  const std::vector<float> values = {-1.23f,  0.0f,     -0.0f,   -0.004f,  0.005f,   -0.005f, 2.675f,  1.005f,
                                     999.99f, 999.995f, -99.99f, -99.995f, 1000.0f,  -100.0f, 1e30f,   -1e30f,
                                     nan,     inf,      -inf,    12.345f,  -12.345f, 0.125f,  -0.125f, 7.0f};
  const int32_t years[] = {1901, 2016, 99999, -999, -1000};
  const std::string direct = tempPath("direct"), formatted = tempPath("formatted");
  BufferedWriter a, b;
  openOutputFile(a, direct);
  openOutputFile(b, formatted);
  for (int32_t year : years) {
    for (int64_t stride : {1, 2}) {
      for (size_t start = 0; start + 12 * static_cast<size_t>(stride) <= values.size(); start += 6) {
        const float* v = &values[start];
        writeYearLine(a, year, v, stride);
        const auto at = [&](int m) { return v[m * stride]; };
        writeFormatted(b, kYearLine,
                       {year, at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8), at(9), at(10), at(11)});
      }
    }
  }
  closeOutputFile(a);
  closeOutputFile(b);
  const std::string got = readFile(direct);
  EXPECT_EQ(readFile(formatted), got);
  EXPECT_EQ(" 1901 -1.23  0.00  0.00  0.00  0.00  0.00  2.67  1.00999.99999.99-99.99******", got.substr(0, 77));
  std::remove(direct.c_str());
  std::remove(formatted.c_str());
}

TEST(YearLine, HundredthsGiveTheSameBytesForEveryValue) {
  // Every 16-bit pattern, twelve to a line, through the table and through the f6.2 edit; the lines of
  // a cell come from a series with a stride, as they lie in the reader's block.
  std::vector<int16_t> all;
  for (uint32_t bits = 0; bits < 65536; ++bits) all.push_back(static_cast<int16_t>(static_cast<uint16_t>(bits)));
  while (all.size() % 24 != 0) all.push_back(-9999);
  const std::string direct = tempPath("direct"), formatted = tempPath("formatted");
  BufferedWriter a, b;
  openOutputFile(a, direct);
  openOutputFile(b, formatted);
  constexpr int64_t kStride = 2;  // two cells side by side: this one, then its neighbour
  const int32_t yearCount = static_cast<int32_t>(all.size() / 24);
  const YearLines lines = prepareYearLines(1901, yearCount);
  for (int cell = 0; cell < 2; ++cell) {
    writeYearLines(a, lines, all.data() + cell, kStride);
    for (int32_t y = 0; y < yearCount; ++y) {
      float values[12];
      for (int m = 0; m < 12; ++m) values[m] = fromHundredths(all[static_cast<size_t>((y * 12 + m) * kStride + cell)]);
      writeYearLine(b, 1901 + y, values, 1);
    }
  }
  closeOutputFile(a);
  closeOutputFile(b);
  const std::string got = readFile(direct);
  EXPECT_EQ(got.size(), 2u * static_cast<size_t>(yearCount) * 78);
  EXPECT_TRUE(readFile(formatted) == got) << "the table and the f6.2 edit differ";
  EXPECT_EQ(" 1901  0.00  0.02  0.04  0.06  0.08  0.10  0.12  0.14  0.16  0.18  0.20  0.22\n", got.substr(0, 78));
  std::remove(direct.c_str());
  std::remove(formatted.c_str());
}

}  // namespace
