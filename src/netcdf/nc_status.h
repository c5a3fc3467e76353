// The netCDF library's status codes as the module's failures: the first one a file meets is kept, in
// the words the rest of the program uses ("reading PATH: reason").
#pragma once

#include <netcdf.h>

#include <string>

struct NcFile {
  int id = -1;
  const std::string& path;
  std::string& error;
  const char* action;  // "reading" or "writing"
};

// True for NC_NOERR; otherwise keeps the first failure and returns false.
inline bool ok(NcFile& file, int status) {
  if (status == NC_NOERR) return true;
  if (file.error.empty()) file.error = std::string(file.action) + " " + file.path + ": " + nc_strerror(status);
  return false;
}
