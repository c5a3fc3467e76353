// Closing an output file without a word: the I/O error end uses it on files it is already giving
// up on, so nothing it meets may end the run a second time.
#pragma once

struct OutputFile;

namespace io_detail {
// Writes out what is buffered as far as it goes and closes the file; does nothing for a file that
// is not open. Returns 0 or the error number of a failed write, for the error end to report.
int closeQuietly(OutputFile& file);
}  // namespace io_detail
