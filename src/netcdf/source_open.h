// A netCDF release of a drought index opened for reading: the one variable read from it, its grid in
// the engine's terms, its months, how its numbers decode and how it is stored.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "grid/grid_centres.h"
#include "netcdf/grid_axes.h"
#include "netcdf/slab_plan.h"
#include "netcdf/time_axis.h"
#include "netcdf/value_decoding.h"

struct NcSource {
  int ncid = -1;
  int varid = -1;
  std::string path, variable, longName, units;
  NcGrid grid;
  GridCentres centres;  // the file's coordinates (and bounds) in the engine's order
  NcTime time;
  // The time axis as the file gives it: its values, and its units and calendar attributes.
  std::vector<double> times;
  std::string timeUnits, calendarAttribute;
  // For the manifest: how values decode and what was turned round ("_FillValue -99999, scale_factor
  // 0.01, short values, rows south to north, turned round, calendar noleap"), and how the file stores
  // them ("netCDF-4, chunks 1 x 360 x 720, deflate level 1 with shuffle").
  std::string decoding, storageText;

  NcGridMap map;
  NcStorage storage;
  NcValueAttributes attributes;  // as read, for the netCDF files of its regions
  NcDecoding values;
  bool hasChunkCache = false;    // a netCDF-4 (HDF5) file: its chunks pass through a cache
  bool variableUnclear = false;  // opening failed for want of one variable to read (the user's to name)
  // Opening failed on what the file says of its values or times: an attribute that is no finite number
  // or not one, a fill value of another type, dates outside the years 1 to 9999.
  bool attributesRefused = false;
};

// Opens `path` and finds its variable (`variable`, or when empty the one with a time, a latitude and
// a longitude dimension, in any order); reads and checks its coordinates (a regular grid, a monthly
// time axis) and attributes, `missing` a missing value besides those they declare. A file that is no
// netCDF file is told by its content: gzip-compressed, or neither the text data file nor netCDF. On
// failure `out` is left closed and `error` is one line naming the file.
bool openNcSource(const std::string& path, const std::string& variable, NcSource& out, std::string& error,
                  std::optional<double> missing = std::nullopt);

// Closes the file; harmless on a source that is not open.
void closeNcSource(NcSource& source);
