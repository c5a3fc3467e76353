// The year line of the time-series file, built straight into the file's buffer.
#pragma once

#include <cstdint>

#include "text/format.h"
#include "text/output_file.h"

// The layout of a year line: the year, then January to December.
inline constexpr Format kYearLine = "(1x,i4,12f6.2)"_fmt;

// Writes the year line of `year` whose twelve values are january[0], january[stride], ...,
// january[11 * stride]. Gives the same bytes as writing kYearLine through writeFormatted, without
// handing each value through the format interpreter: it runs for every year of every land cell.
void writeYearLine(OutputFile& file, int32_t year, const float* january, int64_t stride);
