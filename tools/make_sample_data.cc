// Writes a synthetic drought-index data file in the data file's layout, for trying the program and
// for benchmarks without the real 2.2 GB file.
//
//   make_sample_data OUTPUT_PATH [--years N] [--seed S]
//
// Layout: one record per grid row, 720 six-character fields (f6.2) and a line feed; 360 rows from north
// to south per month, 12 months per year, years from 1901 on. Sea cells hold -99.99 in every month;
// land cells (about 28 % of the grid, in continents shaped roughly like the real world's large land
// masses, with islands astride the date line) hold values of about -10..10 that drift smoothly from
// month to month. The same seed always gives the same file, and a file of fewer years is
// the start of a file of more years.
//
// Speed: the land mask is computed once, a year of records is assembled in one buffer whose sea fields
// and line ends are laid down once, each month only the land fields are formatted (by hand, from a
// digit-pair table), and every year goes out in large write(2) calls.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "grid/data_file_layout.h"
#include "number_argument.h"
#include "sample_grid.h"

namespace {

constexpr int kMaxYears = 116;
constexpr int64_t kMonthBytes = kGridRows * kRecordLength;
constexpr int64_t kYearBytes = kMonthsPerYear * kMonthBytes;
constexpr char kSeaField[kFieldWidth + 1] = "-99.99";

const char* const kProgram = "make_sample_data";

struct DigitPairs {
  char text[200];
  constexpr DigitPairs() : text() {
    for (int i = 0; i < 100; ++i) {
      text[2 * i] = static_cast<char>('0' + i / 10);
      text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
constexpr DigitPairs kPairs;

// Writes hundredths as a right-justified f6.2 field: '  1.23', ' -0.45', '-10.00'.
inline void formatField(char* field, int hundredths) {
  const bool negative = hundredths < 0;
  const unsigned magnitude = static_cast<unsigned>(negative ? -hundredths : hundredths);
  const unsigned whole = magnitude / 100;
  const unsigned fraction = magnitude % 100;
  field[3] = '.';
  std::memcpy(field + 4, kPairs.text + 2 * fraction, 2);
  if (whole >= 10) {
    std::memcpy(field + 1, kPairs.text + 2 * whole, 2);
    field[0] = negative ? '-' : ' ';
  } else {
    field[2] = static_cast<char>('0' + whole);
    field[1] = negative ? '-' : ' ';
    field[0] = ' ';
  }
}

bool writeAll(int fd, const char* data, int64_t size) {
  constexpr int64_t kBlock = 8 << 20;
  while (size > 0) {
    const ssize_t n = write(fd, data, static_cast<size_t>(std::min(size, kBlock)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    data += n;
    size -= n;
  }
  return true;
}

int usage(const char* why) {
  std::fprintf(stderr, "%s: %s\nusage: %s OUTPUT_PATH [--years N] [--seed S]  (N = 1..%d, default %d)\n", kProgram, why,
               kProgram, kMaxYears, kMaxYears);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = nullptr;
  int years = kMaxYears;
  uint64_t seed = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--years" || arg == "--seed") {
      if (i + 1 == argc) return usage("missing value after an option");
      const char* value = argv[++i];
      if (arg == "--years" ? !parseNumber(value, years) || years < 1 || years > kMaxYears : !parseNumber(value, seed)) {
        return usage("bad option value");
      }
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      return usage("unknown option");
    } else if (path == nullptr) {
      path = argv[i];
    } else {
      return usage("more than one output path");
    }
  }
  if (path == nullptr) return usage("no output path");

  sample::Grid grid = sample::makeGrid(seed);
  // Where each land cell's field lies within a month's block of records.
  std::vector<int32_t> land(grid.land.size());
  for (size_t i = 0; i < land.size(); ++i) {
    const int32_t row = grid.land[i] / kGridColumns;
    const int32_t column = grid.land[i] % kGridColumns;
    land[i] = static_cast<int32_t>(row * kRecordLength + column * kFieldWidth);
  }
  std::vector<int16_t> hundredths(land.size());

  // A year of records: the sea marker in every field and the line ends, laid down once; land fields
  // are overwritten each month.
  std::unique_ptr<char[]> year(new char[static_cast<size_t>(kYearBytes)]);
  for (int64_t record = 0; record < kMonthsPerYear * kGridRows; ++record) {
    char* line = year.get() + record * kRecordLength;
    for (int c = 0; c < kGridColumns; ++c) std::memcpy(line + c * kFieldWidth, kSeaField, kFieldWidth);
    line[kRecordLength - 1] = '\n';
  }

  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0664);
  if (fd < 0) {
    std::fprintf(stderr, "%s: cannot create %s: %s\n", kProgram, path, std::strerror(errno));
    return 1;
  }
  for (int y = 0; y < years; ++y) {
    for (int m = 0; m < kMonthsPerYear; ++m) {
      char* month = year.get() + m * kMonthBytes;
      sample::nextMonth(grid, hundredths.data());
      for (size_t i = 0; i < land.size(); ++i) formatField(month + land[i], hundredths[i]);
    }
    if (!writeAll(fd, year.get(), kYearBytes)) {
      std::fprintf(stderr, "%s: cannot write %s: %s\n", kProgram, path, std::strerror(errno));
      close(fd);
      return 1;
    }
  }
  if (close(fd) != 0) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", kProgram, path, std::strerror(errno));
    return 1;
  }

  const double landPercent = 100.0 * static_cast<double>(land.size()) / (kGridRows * kGridColumns);
  std::printf("%s: wrote %s: %d year%s (%d-%d), %lld records, %lld bytes, %zu land cells (%.1f %%), seed %llu\n",
              kProgram, path, years, years == 1 ? "" : "s", kFirstDataYear, kFirstDataYear + years - 1,
              static_cast<long long>(years) * kMonthsPerYear * kGridRows, static_cast<long long>(years) * kYearBytes,
              land.size(), landPercent, static_cast<unsigned long long>(seed));
  return 0;
}
