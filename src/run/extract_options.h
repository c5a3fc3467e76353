// What a run of `gridsifter extract` is asked to do, as the command line gives it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "netcdf/netcdf_module.h"
#include "regions/region.h"
#include "writers/output_formats.h"

struct ExtractOptions {
  std::string dataFile;           // empty: the default (looked for in the current folder, then the program's)
  std::string variable;           // --var: the netCDF variable; empty: the one with time, latitude and longitude
  std::optional<double> missing;  // --missing: a value a netCDF file leaves undeclared, as stored
  int32_t yrmin = 0, yrmax = 0;   // the span; 0: every year of the data file
  std::string yearsGiven;         // --years as given, for messages; empty when not given
  std::vector<Region> regions;    // in the order given: --box/--point/--regions/--polygons/--ar6 as they come
  std::vector<std::string> regionsFiles;  // the --regions files, which the run never replaces
  std::string nameField = "name";         // the property that names the features of --polygons files
  std::string outDir = ".";
  FormatSet formats = defaultFormats();
  int ncDeflate = kDefaultNetcdfDeflate;  // --nc-deflate LEVEL 0..9
  bool dryRun = false, quiet = false;
  std::string commandLine;  // argv joined by blanks, each argument quoted for a POSIX shell when it needs it
};

// The program's version, as the files of an extraction record it.
inline constexpr std::string_view kProgramVersion = "1.1.0";
