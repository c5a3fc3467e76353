// The netCDF module: everything that needs the netCDF library lives in a module of its own, which the
// program loads on first use, so that a run that neither reads nor writes netCDF never loads the
// library and the dozens of libraries it brings (HDF5, curl, TLS, ...): 70-140 ms (bench/NOTES.md).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "grid/cell_request.h"
#include "grid/cell_values.h"
#include "grid/grid.h"
#include "grid/grid_centres.h"
#include "regions/region_data.h"

// An open netCDF file in the module; the program only holds it.
struct NcSource;

// What an open netCDF file offers: its variable, its grid in the engine's terms (rows north to south,
// columns west to east), its months, and how its values were decoded (for the manifest).
struct NetcdfSourceInfo {
  Grid grid;
  GridCentres centres;  // the file's own coordinates (and bounds, where it has them), in the engine's order
  int32_t firstDataYear = 0;
  int32_t firstDataMonth = 1;  // 1..12
  int64_t monthCount = 0;
  std::string variable, longName, units;
  std::string decoding;          // fill values, packing, turned rows or columns, calendar
  std::string storage;           // format, chunks, compression
  std::string time;              // the axis: first and last month, units and calendar
  bool variableUnclear = false;  // opening failed for want of one variable to read: the user's to name
  // Opening failed on the file's attributes (values or times that make no sense): the file's maker's
  // to mend, and nothing was read.
  bool attributesRefused = false;
  // The time axis as the file writes it, for the netCDF files of its regions: its units and calendar
  // attributes (calendar empty when it has none), and for every month of the years the file touches,
  // from January of firstDataYear, a time and its bounds in those units: the file's own time for the months
  // it holds, the middle of the month for the others.
  std::string timeUnits, calendar;
  std::vector<double> monthTimes, monthBounds;
  // Packed integers are stored as they are and unpacked by `packing` (see ValuePacking); how the values
  // are held in the file, for the netCDF files of its regions.
  bool packed = false;
  ValuePacking packing;
  NetcdfValueForm valueForm;
};

// What the user asks of a netCDF file: its variable (empty: the one with time, latitude and longitude),
// and a value to take as missing that no attribute declares (--missing), compared with the numbers as
// stored.
struct NetcdfOpenRequest {
  std::string variable;
  std::optional<double> missing;
};

// The module's entry points, as one table. A module built with another version of this table, or of
// the values it is handed (RegionData), is not used.
struct NetcdfModule {
  int tableVersion;
  // Writes a region as a netCDF-4 classic-model file (see netcdf/region_netcdf.h).
  bool (*writeRegion)(const RegionData& region, const RunInfo& info, int deflateLevel, const std::string& path,
                      std::string& error);
  // Opens a netCDF file and its variable (`variable`, or when empty the one with time, latitude and
  // longitude dimensions); see netcdf/source_open.h. False with `error` set (one line naming the file).
  bool (*openSource)(const std::string& path, const NetcdfOpenRequest& request, NcSource** source,
                     NetcdfSourceInfo& info, std::string& error);
  // Reads months firstMonth .. firstMonth + monthCount - 1 (0-based on the file's axis) of the cells
  // asked for into the store; see netcdf/cell_reader.h. False with `error` set.
  bool (*readCells)(NcSource* source, const std::vector<CellRowRequest>& cells, int64_t firstMonth, int64_t monthCount,
                    const SeriesStoreRef& store, void (*progress)(void*, double), void* progressArg,
                    UndeclaredHuge& undeclaredHuge, std::string& error);
  void (*closeSource)(NcSource* source);
};
inline constexpr int kNetcdfModuleTableVersion = 5;

// Deflate level (with shuffle) when the user names none; 0 writes the values uncompressed (sea is never
// written). Level 1 halves a whole globe's 600 MB but takes seven times the extraction (bench/NOTES.md).
inline constexpr int kDefaultNetcdfDeflate = 0;

// The module's file name, and the one function it exports.
inline constexpr const char* kNetcdfModuleFile = "gridsifter-netcdf.so";
inline constexpr const char* kNetcdfModuleEntry = "gridsifterNetcdfModule";
extern "C" const NetcdfModule* gridsifterNetcdfModule();

// Loads the module on first use, from beside the program, or from ../lib/gridsifter/ beside it (an
// installed program). Null with `error` naming the module, where it was looked for and why it could
// not be loaded.
const NetcdfModule* loadNetcdfModule(std::string& error);
