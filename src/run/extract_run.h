// `gridsifter extract`: every region of the command line from one pass over the data file.
#pragma once

#include "run/extract_options.h"

// Runs the extraction and returns the exit status: 0 when every region was written (a region without
// land is a warning), 1 for a usage error found before anything is read or written, 2 when the data
// file does not read or a file cannot be written; then nothing of the run is left in the output folder.
int runExtract(const ExtractOptions& options);
