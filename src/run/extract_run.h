// `gridsifter extract`: every region of the command line from one pass over the data file.
#pragma once

#include <functional>

#include "run/extract_options.h"

// Runs the extraction and returns the exit status: 0 when every region was written (a region without
// land is a warning), 1 for a usage error found before anything is read or written, 2 when the data
// file does not read or a file cannot be written; then nothing of the run is left in the output folder.
int runExtract(const ExtractOptions& options);

// Runs `work` (the extract command, from reading its arguments on) so that an exception out of it
// ends the run as every failure of extract does: one line on standard error ("gridsifter extract:
// out of memory ..." or "... unexpected failure: WHAT") and exit status 2, the stage folder gone as
// the run unwinds.
int withExtractEnding(const std::function<int()>& work);
