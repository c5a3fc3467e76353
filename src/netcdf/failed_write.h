// A netCDF file whose writing failed, seen to the end: the library (through HDF5) reports a failed
// write only as "NetCDF: HDF error", and may be unable to close the file afterwards.
#pragma once

#include <string>

// Closes the file `ncid` at `path` once writing it has failed. A file the library cannot close
// (its last writes fail as the earlier ones did) has what is left of its writes sent where they
// cannot fail, and is closed again; false when even that does not close it (it then stays open
// until the process ends, see netcdf/module_entry.cc).
bool closeFailedFile(int ncid, const std::string& path);

// Why writing more to `path` fails, in the system's words ("No space left on device", "File too
// large"), found by writing to the end of the file: to be asked only of a file that is removed
// afterwards. Empty when such writes succeed.
std::string writeFailureReason(const std::string& path);
