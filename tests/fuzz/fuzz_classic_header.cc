// Arbitrary bytes as a classic netCDF file through the check that runs before the library opens one:
// it must end, for any header, within time and memory bounded by the file's size, and what it calls
// sound must have every variable's data within the file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "netcdf/classic_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = memfd_create("fuzz-classic", 0);
  if (fd < 0) std::abort();
  if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
  ClassicHeader header;
  std::string error;
  const ClassicHeaderEnd end = checkClassicHeader(fd, static_cast<int64_t>(size), "fuzz.nc", header, error);
  close(fd);
  // The header is read no further than the file.
  if (header.read.size() > size) std::abort();
  if (end == ClassicHeaderEnd::Sound || end == ClassicHeaderEnd::BadFillValue) {
    if (header.headerEnd > static_cast<int64_t>(size)) std::abort();
    for (const ClassicVariable& v : header.variables) {
      if (v.neededEnd > static_cast<int64_t>(size) && !(v.record && header.records < 0)) std::abort();
      if (v.neededEnd > 0 && v.begin < header.headerEnd) std::abort();
    }
  } else if (end != ClassicHeaderEnd::NotClassic && error.empty()) {
    std::abort();
  }
  return 0;
}
