// The table of the netCDF module, the one symbol it exports.
#include <hdf5.h>

#include "netcdf/netcdf_module.h"
#include "netcdf/region_netcdf.h"

namespace {
const NetcdfModule kTable{kNetcdfModuleTableVersion, writeRegionNetcdf};
}  // namespace

extern "C" __attribute__((visibility("default"))) const NetcdfModule* gridsifterNetcdfModule() {
  // HDF5 closes every file still open when the process ends, and crashes on a file whose writes failed
  // and that it could not close (netcdf/failed_write.h). The module closes every file it opens itself,
  // so HDF5 is told to leave the end of the process alone; this must come before its first use.
  H5dont_atexit();
  return &kTable;
}
