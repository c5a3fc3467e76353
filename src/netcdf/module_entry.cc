// The table of the netCDF module, the one symbol it exports.
#include <memory>

#include "netcdf/cell_reader.h"
#include "netcdf/netcdf_module.h"
#include "netcdf/region_netcdf.h"
#include "netcdf/source_open.h"

namespace {

bool openSource(const std::string& path, const std::string& variable, NcSource** source, NetcdfSourceInfo& info,
                std::string& error) {
  auto opened = std::make_unique<NcSource>();
  if (!openNcSource(path, variable, *opened, error)) {
    info.variableUnclear = opened->variableUnclear;
    return false;
  }
  const NcGrid& g = opened->grid;
  info.grid = Grid{g.columns, g.rows, g.westLon, g.dLon, g.northLat, g.dLat, g.global};
  info.firstYear = opened->time.firstYear;
  info.firstMonth = opened->time.firstMonth;
  info.monthCount = opened->time.monthCount;
  info.variable = opened->variable;
  info.longName = opened->longName;
  info.units = opened->units;
  info.decoding = opened->decoding;
  info.storage = opened->storageText;
  info.time = opened->time.description;
  *source = opened.release();
  return true;
}

CellReadResult readCells(NcSource* source, const std::vector<CellRowRequest>& cells, int64_t firstMonth,
                         int64_t monthCount, const SeriesStoreRef& store, void (*progress)(void*, double),
                         void* progressArg) {
  return readNcCells(*source, cells, firstMonth, monthCount, store, progress, progressArg);
}

void closeSource(NcSource* source) {
  if (source == nullptr) return;
  closeNcSource(*source);
  delete source;
}

const NetcdfModule kTable{kNetcdfModuleTableVersion, writeRegionNetcdf, openSource, readCells, closeSource};

}  // namespace

extern "C" __attribute__((visibility("default"))) const NetcdfModule* gridsifterNetcdfModule() { return &kTable; }
