// The table of the netCDF module, the one symbol it exports.
#include <hdf5.h>

#include <memory>
#include <new>

#include "grid/missing_value.h"
#include "netcdf/cell_reader.h"
#include "netcdf/netcdf_module.h"
#include "netcdf/region_netcdf.h"
#include "netcdf/source_open.h"
#include "netcdf/time_axis.h"

namespace {

// Nothing is thrown across the module's edge: a failed allocation in it is a failure like any other.
constexpr const char* kNoMemory = ": out of memory (Cannot allocate memory)";

// How the regions' netCDF files hold the values: packed like the source's integers where the classic
// model can hold its type (byte, short, int), else as floats with the source's fill value.
NetcdfValueForm valueFormOf(const NcSource& source) {
  NetcdfValueForm form;
  const NcValueAttributes& a = source.attributes;
  const NcDecoding& d = source.values;
  if (a.fillValue.present && !a.fillValue.values.empty()) form.fill = static_cast<float>(a.fillValue.values[0]);
  const bool classicType = d.type == NC_BYTE || d.type == NC_SHORT || d.type == NC_INT;
  if (!d.keepPacked || !classicType) {
    if (d.keepPacked || d.unpack) form.fill = MISSING_VALUE;  // a packed fill is no value of the unpacked floats
    return form;
  }
  form.packed = true;
  form.type = d.type;
  form.hasScale = a.scaleFactor.present && !a.scaleFactor.values.empty();
  form.hasOffset = a.addOffset.present && !a.addOffset.values.empty();
  form.scaleType = a.scaleFactor.type;
  form.offsetType = a.addOffset.type;
  form.scale = d.scale;
  form.offset = d.offset;
  // The fill as stored: the file's own, else its first missing value, else the library's default.
  form.packedFill = d.type == NC_BYTE ? NC_FILL_BYTE : d.type == NC_SHORT ? NC_FILL_SHORT : NC_FILL_INT;
  if (a.fillValue.present && !a.fillValue.values.empty()) {
    form.packedFill = a.fillValue.values[0];
  } else if (a.missingValue.present && !a.missingValue.values.empty()) {
    form.packedFill = a.missingValue.values[0];
  }
  return form;
}

void describe(const NcSource& source, NetcdfSourceInfo& info) {
  const NcGrid& g = source.grid;
  info.grid = Grid{g.columns, g.rows, g.westLon, g.dLon, g.northLat, g.dLat, g.global};
  info.centres = source.centres;
  info.firstDataYear = source.time.firstYear;
  info.firstDataMonth = source.time.firstMonth;
  info.monthCount = source.time.monthCount;
  info.variable = source.variable;
  info.longName = source.longName;
  info.units = source.units;
  info.decoding = source.decoding;
  info.storage = source.storageText;
  info.time = source.time.description;
  info.timeUnits = source.timeUnits;
  info.calendar = source.calendarAttribute;
  // Every month of the years the file touches: the file's own times where it has them.
  const int32_t lastYear =
      source.time.firstYear + static_cast<int32_t>((source.time.firstMonth - 1 + source.time.monthCount - 1) / 12);
  const int64_t months = int64_t{lastYear - source.time.firstYear + 1} * 12;
  if (monthTimes(source.timeUnits, source.calendarAttribute, source.time.firstYear, months, info.monthTimes,
                 info.monthBounds)) {
    for (int64_t k = 0; k < source.time.monthCount; ++k)
      info.monthTimes[source.time.firstMonth - 1 + k] = source.times[k];
  }
  info.packed = source.values.keepPacked;
  info.packing = ValuePacking{source.values.scale, source.values.offset};
  info.valueForm = valueFormOf(source);
}

bool openSource(const std::string& path, const NetcdfOpenRequest& request, NcSource** source, NetcdfSourceInfo& info,
                std::string& error) try {
  auto opened = std::make_unique<NcSource>();
  if (!openNcSource(path, request.variable, *opened, error, request.missing)) {
    info.variableUnclear = opened->variableUnclear;
    info.attributesRefused = opened->attributesRefused;
    return false;
  }
  describe(*opened, info);
  *source = opened.release();
  return true;
} catch (const std::bad_alloc&) {
  error = "reading " + path + kNoMemory;
  return false;
}

bool readCells(NcSource* source, const std::vector<CellRowRequest>& cells, int64_t firstMonth, int64_t monthCount,
               const SeriesStoreRef& store, void (*progress)(void*, double), void* progressArg,
               UndeclaredHuge& undeclaredHuge, std::string& error) try {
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
