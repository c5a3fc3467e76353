// The data an extraction reads: the fixed-width text file, or a netCDF file read through the netCDF
// module. Which one is told by the file's content, not its name.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "grid/data_file_kind.h"
#include "grid/grid.h"
#include "grid/grid_centres.h"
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
  GridCentres centres;  // the centres of its cells as its axes give them
  // The years the file's months touch, and its first month (1..12) and number of months.
  int32_t firstYear = 0, lastYear = 0, firstMonth = 1;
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
  return int64_t{source.firstYear} * 12 + source.firstMonth - 1;
}

// Opens the data file at `path`: the text file is opened for reading (of a FIFO or a pipe its first
// bytes are read to tell its kind, and kept for the pass); a netCDF file through the module, with what `request` asks
// of it (its variable, a missing value it leaves undeclared). With `checkOnly` (a dry run) a FIFO is not opened at all:
// opening it would wait for a writer. False with `error` set: a file that is missing or cannot be opened, a folder, a
// gzipped or other file that is neither kind, text whose first line is no record of the data file, a netCDF file that
// does not read as a monthly grid, a request the text file cannot take (a variable, a missing value), or a module that
// cannot be loaded.
bool openDataSource(const std::string& path, const NetcdfOpenRequest& request, bool checkOnly, DataSource& source,
                    std::string& error);

// What the outputs of a run over years firstYear..firstYear + yearCount - 1 say of the data: a netCDF
// file's variable (its name, long name and units), its time axis over the span in its own units and
// calendar, and how it holds its values; the text file leaves `info` as it is.
void describeForOutputs(const DataSource& source, int32_t firstYear, int32_t yearCount, RunInfo& info);
