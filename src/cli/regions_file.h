// A regions file: many boxes or many points for one run, as CSV.
//
//   name,north,south,east,west        name,lat,lon
//   alps,48,43.5,16,5                 zurich,47.37,8.54
//
// The header line names the kind (in any letter case); one region a line after it. Blank lines are
// skipped, blanks around fields are not part of them, CR LF line ends and a UTF-8 byte order mark at
// the start are accepted. Problems are reported as FILE:LINE:COLUMN, COLUMN being the 1-based
// character column where the field in question starts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/region_fields.h"

// Appends the file's regions to `regions` in their order, each with origin "FILE:LINE". False on
// the first problem, with `problem` saying where and what (one line, without a line feed).
bool readRegionsFile(const std::string& path, std::vector<Region>& regions, RegionNames& names,
                     std::string& problem);

// The same for the file's text, `path` naming it in origins and problems.
bool parseRegionsText(std::string_view text, const std::string& path, std::vector<Region>& regions,
                      RegionNames& names, std::string& problem);
