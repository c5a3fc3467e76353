// The table of the netCDF module, the one symbol it exports.
#include <hdf5.h>

#include <memory>
#include <new>

#include "netcdf/cell_reader.h"
#include "netcdf/netcdf_module.h"
#include "netcdf/region_netcdf.h"
#include "netcdf/source_open.h"

namespace {

// Nothing is thrown across the module's edge: a failed allocation in it is a failure like any other.
constexpr const char* kNoMemory = ": out of memory (Cannot allocate memory)";

bool openSource(const std::string& path, const std::string& variable, NcSource** source, NetcdfSourceInfo& info,
                std::string& error) try {
  auto opened = std::make_unique<NcSource>();
  if (!openNcSource(path, variable, *opened, error)) {
    info.variableUnclear = opened->variableUnclear;
    info.attributesRefused = opened->attributesRefused;
    return false;
  }
  const NcGrid& g = opened->grid;
  info.grid = Grid{g.columns, g.rows, g.westLon, g.dLon, g.northLat, g.dLat, g.global};
  info.firstDataYear = opened->time.firstYear;
  info.firstDataMonth = opened->time.firstMonth;
  info.monthCount = opened->time.monthCount;
  info.variable = opened->variable;
  info.longName = opened->longName;
  info.units = opened->units;
  info.decoding = opened->decoding;
  info.storage = opened->storageText;
  info.time = opened->time.description;
  *source = opened.release();
  return true;
} catch (const std::bad_alloc&) {
  error = "reading " + path + kNoMemory;
  return false;
}

bool readCells(NcSource* source, const std::vector<CellRowRequest>& cells, int64_t firstMonth, int64_t monthCount,
               const SeriesStoreRef& store, void (*progress)(void*, double), void* progressArg, int64_t& undeclaredHuge,
               std::string& error) try {
  return readNcCells(*source, cells, firstMonth, monthCount, store, progress, progressArg, undeclaredHuge, error);
} catch (const std::bad_alloc&) {
  error = "reading " + source->path + kNoMemory;
  return false;
}

bool writeRegion(const RegionData& region, const RunInfo& info, int deflateLevel, const std::string& path,
                 std::string& error) try {
  return writeRegionNetcdf(region, info, deflateLevel, path, error);
} catch (const std::bad_alloc&) {
  error = "writing " + path + kNoMemory;
  return false;
}

void closeSource(NcSource* source) {
  if (source == nullptr) return;
  closeNcSource(*source);
  delete source;
}

const NetcdfModule kTable{kNetcdfModuleTableVersion, writeRegion, openSource, readCells, closeSource};

}  // namespace

extern "C" __attribute__((visibility("default"))) const NetcdfModule* gridsifterNetcdfModule() {
  // HDF5 closes every file still open when the process ends, and crashes on a file whose writes failed
  // and that it could not close (netcdf/failed_write.h). The module closes every file it opens itself,
  // so HDF5 is told to leave the end of the process alone; this must come before its first use.
  H5dont_atexit();
  return &kTable;
}
