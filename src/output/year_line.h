// The year line of the time-series file, built straight into the file's buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "text/buffered_writer.h"
#include "text/format.h"

// The layout of a year line: the year, then January to December.
inline constexpr Format kYearLine = "(1x,i4,12f6.2)"_fmt;

// Writes the year line of `year` whose twelve values are january[0], january[stride], ...,
// january[11 * stride]. Gives the same bytes as writing kYearLine through writeFormatted, without
// handing each value through the format interpreter: it runs for every year of every land cell.
// Returns how many of the values the line cannot show as numbers: ****** for those its six characters
// do not hold, NaN and INF for those that are no number.
int writeYearLine(BufferedWriter& file, int32_t year, const float* january, int64_t stride);
// The same for values in double precision (january[0..11]).
int writeYearLine(BufferedWriter& file, int32_t year, const double* january);

// The year lines of a span for values held as hundredths: the start of every line is made once, and
// every printed value is one look-up in a table of all 65536 hundredths.
struct YearLines {
  int32_t yearCount = 0;
  std::vector<uint64_t> start;  // per year slot: a blank and the year, in the low five bytes
};
YearLines prepareYearLines(int32_t yrmin, int32_t yearCount);

// Writes all year lines of one cell: month m (0-based) of year slot y (0-based) is
// hundredths[(12 * y + m) * stride]. Gives the same bytes as writeYearLine on fromHundredths of each,
// and returns the same count.
int64_t writeYearLines(BufferedWriter& file, const YearLines& lines, const int16_t* hundredths, int64_t stride);
