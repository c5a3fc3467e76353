// A region of `gridsifter extract` as a netCDF-4 file (classic model), written through the netCDF
// library: one float variable `scpdsi(time, lat, lon)` with CF coordinates and bounds, sea cells and
// missing months as the fill value -99.99.
#pragma once

#include <string>

#include "netcdf/netcdf_module.h"
#include "regions/region_data.h"

// Writes `region` (at least one cell) as a netCDF-4 classic-model file at `path`, which must not
// exist yet. `deflateLevel` is 0..9. False with `error` set ("writing PATH: reason", the system's
// reason where the library gives none); a file left half written is closed and removed.
bool writeRegionNetcdf(const RegionData& region, const RunInfo& info, int deflateLevel, const std::string& path,
                       std::string& error);
