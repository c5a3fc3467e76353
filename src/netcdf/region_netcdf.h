// A region of `gridsifter extract` as a netCDF-4 file (classic model), written through the netCDF
// library: one float variable `scpdsi(time, lat, lon)` with CF coordinates and bounds, sea cells and
// missing months as the fill value -99.99.
#pragma once

#include <string>

#include "extract/region_data.h"

// Deflate level (with shuffle) when the user names none; 0 writes the values uncompressed. Level 1
// compresses the land values about as well as the higher levels do and costs the least time (sea
// is never written at all), see bench/netcdf_bench.cc.
inline constexpr int kDefaultNetcdfDeflate = 1;

// Writes `region` (at least one cell) as a netCDF-4 classic-model file at `path`, which must not
// exist yet. `deflateLevel` is 0..9. False with `error` set ("writing PATH: reason"); a file left
// half written is removed.
bool writeRegionNetcdf(const RegionData& region, const RunInfo& info, int deflateLevel, const std::string& path,
                       std::string& error);
