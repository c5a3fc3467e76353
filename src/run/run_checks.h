// What a run of `gridsifter extract` checks before it reads any value, so that a dry run, which stops
// there, fails wherever the run would and with the same words.
#pragma once

#include <string>

#include "run/extract_options.h"

// What is left to check once the data file is open as a data source (which a dry run does without
// opening a pipe: a look into it would take what it holds from the run): the output folder is a folder
// or can be made, and can be written in (nothing is made), and the netCDF module loads when the run
// writes netCDF. False with `error` set at the first that fails.
bool checkBeforeReading(const ExtractOptions& options, std::string& error);

// The data file's absolute path with symbolic links resolved, for the manifest; as given when that
// cannot be found out.
std::string absoluteDataPath(const std::string& path);
