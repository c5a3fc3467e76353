// A region of `gridsifter extract` as a netCDF-4 file (classic model), written through the netCDF
// library: one float variable `scpdsi(time, lat, lon)` with CF coordinates and bounds, sea cells and
// missing months as the fill value -99.99.
#pragma once

#include <string>

#include "extract/region_data.h"

// Deflate level (with shuffle) when the user names none; 0 writes the values uncompressed. Sea is never
// written at any level, so uncompressed a whole globe over 1901-2016 takes about 600 MB instead of
// 1.4 GB. Deflate saves about half of the rest, but even level 1 compresses at some 50 MB/s, seven
// times as long as the whole extraction takes, see bench/netcdf_bench.cc; so the user asks for it.
inline constexpr int kDefaultNetcdfDeflate = 0;

// Writes `region` (at least one cell) as a netCDF-4 classic-model file at `path`, which must not
// exist yet. `deflateLevel` is 0..9. False with `error` set ("writing PATH: reason"); a file left
// half written is removed.
bool writeRegionNetcdf(const RegionData& region, const RunInfo& info, int deflateLevel, const std::string& path,
                       std::string& error);
