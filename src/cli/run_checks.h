// What a run of `gridsifter extract` checks before it reads any value, so that a dry run, which stops
// there, fails wherever the run would and with the same words.
#pragma once

#include <string>

#include "cli/command_line.h"

// In the order a run meets them: the data file is found, is a file and may be read (it is not opened:
// a look into a pipe would take what it holds from the run), the output folder is a folder or can be
// made, and can be written in (nothing is made), and the netCDF module loads when the run writes
// netCDF. False with `error` set at the first that fails; `dataPath` is the data file found.
bool checkBeforeReading(const ExtractOptions& options, std::string& dataPath, std::string& error);

// The data file's absolute path with symbolic links resolved, for the manifest; as given when that
// cannot be found out.
std::string absoluteDataPath(const std::string& path);
