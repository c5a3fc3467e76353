// The netCDF module: everything that needs the netCDF library lives in a module of its own, which the
// program loads on first use, so that a run that neither reads nor writes netCDF never loads the
// library and the dozens of libraries it brings (HDF5, curl, TLS, ...). Loading them takes a busy host
// 70-140 ms and some 60 MB of address space.
#pragma once

#include <string>

#include "extract/region_data.h"

// The module's entry points, as one table. A module built with another version of this table, or of
// the values it is handed (RegionData), is not used.
struct NetcdfModule {
  int tableVersion;
  // Writes a region as a netCDF-4 classic-model file (see netcdf/region_netcdf.h).
  bool (*writeRegion)(const RegionData& region, const RunInfo& info, int deflateLevel, const std::string& path,
                      std::string& error);
};
inline constexpr int kNetcdfModuleTableVersion = 2;

// Deflate level (with shuffle) when the user names none; 0 writes the values uncompressed. Sea is never
// written at any level, so uncompressed a whole globe over 1901-2016 takes about 600 MB instead of
// 1.4 GB. Deflate saves about half of the rest, but even level 1 compresses at some 50 MB/s, seven
// times as long as the whole extraction takes, see bench/netcdf_bench.cc; so the user asks for it.
inline constexpr int kDefaultNetcdfDeflate = 0;

// The module's file name, and the one function it exports.
inline constexpr const char* kNetcdfModuleFile = "gridsifter-netcdf.so";
inline constexpr const char* kNetcdfModuleEntry = "gridsifterNetcdfModule";
extern "C" const NetcdfModule* gridsifterNetcdfModule();

// Loads the module on first use, from beside the program, or from ../lib/gridsifter/ beside it (an
// installed program). Null with `error` naming the module, where it was looked for and why it could
// not be loaded.
const NetcdfModule* loadNetcdfModule(std::string& error);
