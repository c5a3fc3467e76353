// The data an extraction reads: the fixed-width text file, or a netCDF file read through the netCDF
// module. Which one is told by the file's content, not its name.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "grid/data_file_kind.h"
#include "grid/grid.h"
#include "netcdf/netcdf_module.h"
#include "output/line_tags.h"

struct DataSource {
  std::string path;
  struct stat status {};
  DataFileKind kind = DataFileKind::Text;
  int fd = -1;           // the text file, open for reading
  std::string pipeHead;  // what was read of a pipe to tell its kind, which its pass reads first
  const NetcdfModule* module = nullptr;
  NcSource* netcdf = nullptr;  // a netCDF file, open in the module
  NetcdfSourceInfo info;       // what the netCDF file offers
  Grid grid;
  // The years the file's months touch, and its first month (1..12) and number of months.
  int32_t firstDataYear = 0, lastDataYear = 0, firstDataMonth = 1;
  int64_t monthCount = 0;
  LineTags tags;            // of the .TSF header and .XY lines
  bool hundredths = true;   // values are the text file's hundredths: the CSV prints them with the .TSF's digits
  std::string description;  // what was read and how, for the manifest and the netCDF files' source

  DataSource() = default;
  DataSource(const DataSource&) = delete;
  DataSource& operator=(const DataSource&) = delete;
  ~DataSource();
};

// The file's first month, counted in months from January of year 0.
inline int64_t firstFileMonth(const DataSource& source) {
  return int64_t{source.firstDataYear} * 12 + source.firstDataMonth - 1;
}

// Opens the data file at `path`: the text file is opened for reading (of a FIFO or a pipe its first
// bytes are read to tell its kind, and kept for the pass); a netCDF file through the module, its variable `variable`
// (empty: the one with time, latitude and longitude). With `checkOnly` (a dry run) a FIFO is not opened at all: opening
// it would wait for a writer. False with `error` set: a file that is missing or cannot be opened, a folder, a gzipped
// or other file that is neither kind, a netCDF file that does not read as a monthly grid, or a module that cannot be
// loaded.
bool openDataSource(const std::string& path, const std::string& variable, bool checkOnly, DataSource& source,
                    std::string& error);
