// The netCDF library's status codes as the module's failures: the first one a file meets is kept, in
// the words the rest of the program uses ("reading PATH: reason").
#pragma once

#include <netcdf.h>

#include <cstring>
#include <string>

#include "text/shown_text.h"

struct NcFile {
  int id = -1;
  const std::string& path;
  std::string& error;
  const char* action;        // "reading" or "writing"
  std::string context = {};  // what of the file is being read or written: "its header", "the values of v"
};

// The library's words for `status`. It hands some of the system's errors on as they are, and alone
// "Argument list too long" says little about a file: such an error says whose it is.
inline std::string ncStatusText(int status) {
  if (status > 0) return std::string(std::strerror(status)) + " (the system's error, passed on by the netCDF library)";
  return nc_strerror(status);
}

// True for NC_NOERR; otherwise keeps the first failure and returns false.
inline bool ok(NcFile& file, int status) {
  if (status == NC_NOERR) return true;
  if (file.error.empty()) {
    file.error = std::string(file.action) + " " + shownPath(file.path) +
                 (file.context.empty() ? "" : ", " + file.context) + ": " + ncStatusText(status);
  }
  return false;
}
