// A region of `gridsifter extract` as a netCDF-4 file (classic model), written through the netCDF
// library: one variable `scpdsi(time, lat, lon)` (or the data file's variable) with CF coordinates and
// bounds, sea cells and missing months as the fill value: floats with -99.99 from the text file; from a
// netCDF file its fill value, its packing and its time axis (see RunInfo).
#pragma once

#include <string>

#include "netcdf/netcdf_module.h"
#include "regions/region_data.h"

// Writes `region` (at least one cell) as a netCDF-4 classic-model file at `path`, which must not
// exist yet. `deflateLevel` is 0..9. False with `error` set ("writing PATH: reason", the system's
// reason where the library gives none); a file left half written is closed and removed.
bool writeRegionNetcdf(const RegionData& region, const RunInfo& info, int deflateLevel, const std::string& path,
                       std::string& error);
