// The table of the netCDF module, the one symbol it exports.
#include "netcdf/netcdf_module.h"
#include "netcdf/region_netcdf.h"

namespace {
const NetcdfModule kTable{kNetcdfModuleTableVersion, writeRegionNetcdf};
}  // namespace

extern "C" __attribute__((visibility("default"))) const NetcdfModule* gridsifterNetcdfModule() { return &kTable; }
