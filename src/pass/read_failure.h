// What to tell the user when the pass over the data file ends early: where the file ended or what
// does not read, in the file's own terms (record, month, grid row, characters) and by the regions that
// needed it.
#pragma once

#include <string>
#include <vector>

#include "grid/cell_request.h"
#include "regions/region.h"
#include "textfile/data_reader.h"

// `recordLimit` is the pass's limit of a record's length, which a RecordTooLong ending names.
std::string describeReadFailure(const ReadOutcome& outcome, const std::string& dataPath,
                                const std::vector<Region>& regions, int64_t recordLimit);

// The warning about values of 1e15 or more that no attribute of a netCDF file declares missing: how
// many, the first, and how --missing declares them.
std::string undeclaredHugeText(const CellReadResult& read, const std::string& dataPath);
