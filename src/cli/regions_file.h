// A regions file: many boxes or many points for one run, as CSV (RFC 4180).
//
//   name,north,south,east,west        id,name,lat,lon,elevation
//   alps,48,43.5,16,5                 7,"zurich",47.37,8.54,408
//
// The header line names the columns, in any order and any letter case: name,north,south,east,west
// for boxes or name,lat,lon for points; other columns (an id, an elevation, a label) are read past.
// One region a record after it. A field may be quoted ("..." with "" for a quote inside, and commas
// and line ends within); blanks and tabs around a field are not part of it. Blank lines and lines
// whose first character other than a blank is '#' are skipped; CR LF line ends and a UTF-8 byte
// order mark at the start are accepted. Problems are reported as FILE:LINE:COLUMN, COLUMN being the
// 1-based column, in characters, where the field in question starts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/region_fields.h"

// Appends the file's regions to `regions` in their order, each with origin "FILE:LINE" (the line its
// record starts on). False on the first problem, with `problem` saying where and what (one line,
// without a line feed).
bool readRegionsFile(const std::string& path, std::vector<Region>& regions, RegionNames& names, std::string& problem);

// The same for the file's text, `path` naming it in origins and problems.
bool parseRegionsText(std::string_view text, const std::string& path, std::vector<Region>& regions, RegionNames& names,
                      std::string& problem);
