#include "netcdf/region_netcdf.h"

#include <fcntl.h>
#include <netcdf.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "grid/missing_value.h"
#include "netcdf/chunk_shape.h"
#include "netcdf/failed_write.h"
#include "netcdf/nc_status.h"
#include "netcdf/region_axes.h"

namespace {

// The file's writing failed: it is closed as far as the library still can, the reason is put in the
// system's words where a write of our own finds them, and the file goes: half of it is no use to anyone.
bool giveUp(NcFile& file) {
  if (file.id >= 0) closeFailedFile(file.id, file.path);
  file.id = -1;
  if (const std::string reason = writeFailureReason(file.path); !reason.empty()) {
    file.error = "writing " + file.path + ": " + reason;
  }
  unlink(file.path.c_str());
  return false;
}

bool putText(NcFile& file, int var, const char* name, const std::string& text) {
  return ok(file, nc_put_att_text(file.id, var, name, text.size(), text.data()));
}
bool putDouble(NcFile& file, int var, const char* name, double value) {
  return ok(file, nc_put_att_double(file.id, var, name, NC_DOUBLE, 1, &value));
}
bool putInt(NcFile& file, int var, const char* name, int value) {
  return ok(file, nc_put_att_int(file.id, var, name, NC_INT, 1, &value));
}

struct Ids {
  int time, timeBounds, lat, latBounds, lon, lonBounds, values;
};

bool defineCoordinate(NcFile& file, const char* name, int dim, int bndsDim, const char* units, const char* standardName,
                      const char* axis, int& var, int& bounds) {
  const std::string boundsName = std::string(name) + "_bnds";
  const int boundsDims[2] = {dim, bndsDim};
  return ok(file, nc_def_var(file.id, name, NC_DOUBLE, 1, &dim, &var)) &&
         putText(file, var, "standard_name", standardName) && putText(file, var, "long_name", standardName) &&
         putText(file, var, "units", units) && putText(file, var, "axis", axis) &&
         putText(file, var, "bounds", boundsName) &&
         ok(file, nc_def_var(file.id, boundsName.c_str(), NC_DOUBLE, 2, boundsDims, &bounds));
}

bool defineGlobals(NcFile& file, const RegionData& region, const RunInfo& info) {
  const int yrmax = region.yrmin + region.yearCount - 1;
  const std::string span = std::to_string(region.yrmin) + "-" + std::to_string(yrmax);
  if (!(putText(file, NC_GLOBAL, "Conventions", "CF-1.8") &&
        putText(file, NC_GLOBAL, "title", info.title + ", region " + region.name + ", " + span) &&
        putText(file, NC_GLOBAL, "source", info.dataFile + " (" + std::to_string(info.dataFileSize) + " bytes)") &&
        putText(file, NC_GLOBAL, "history", info.createdUtc + ": " + info.commandLine) &&
        putText(file, NC_GLOBAL, "gridsifter_version", info.version) &&
        putText(file, NC_GLOBAL, "region_name", region.name)))
    return false;
  for (const NamedText& attribute : region.netcdfTexts) {
    if (!putText(file, NC_GLOBAL, attribute.name.c_str(), attribute.text)) return false;
  }
  for (const NamedNumber& attribute : region.netcdfAttributes) {
    if (!putDouble(file, NC_GLOBAL, attribute.name.c_str(), attribute.value)) return false;
  }
  return putInt(file, NC_GLOBAL, "first_year", region.yrmin) && putInt(file, NC_GLOBAL, "last_year", yrmax);
}

// The netCDF type of the values: the source's packed integers, or floats.
nc_type valueType(const RunInfo& info) {
  return info.valueForm.packed ? static_cast<nc_type>(info.valueForm.type) : NC_FLOAT;
}

// _FillValue, scale_factor and add_offset as the values are held.
bool defineValueForm(NcFile& file, const NetcdfValueForm& form, int var) {
  if (!form.packed) return ok(file, nc_put_att_float(file.id, var, "_FillValue", NC_FLOAT, 1, &form.fill));
  const nc_type type = static_cast<nc_type>(form.type);
  return ok(file, nc_put_att_double(file.id, var, "_FillValue", type, 1, &form.packedFill)) &&
         (!form.hasScale || ok(file, nc_put_att_double(file.id, var, "scale_factor",
                                                       static_cast<nc_type>(form.scaleType), 1, &form.scale))) &&
         (!form.hasOffset || ok(file, nc_put_att_double(file.id, var, "add_offset",
                                                        static_cast<nc_type>(form.offsetType), 1, &form.offset)));
}

bool define(NcFile& file, const RegionData& region, const RunInfo& info, int deflateLevel, Ids& ids) {
  const size_t months = static_cast<size_t>(region.yearCount) * 12;
  const size_t rows = static_cast<size_t>(region.rowCount);
  const size_t columns = static_cast<size_t>(region.colCount1 + region.colCount2);
  int timeDim, latDim, lonDim, bndsDim;
  if (!(ok(file, nc_def_dim(file.id, "time", months, &timeDim)) &&
        ok(file, nc_def_dim(file.id, "lat", rows, &latDim)) && ok(file, nc_def_dim(file.id, "lon", columns, &lonDim)) &&
        ok(file, nc_def_dim(file.id, "bnds", 2, &bndsDim))))
    return false;
  // The data file's own time axis where it has one (a netCDF file's units and calendar), else days since
  // 1901 in the standard calendar.
  const bool ownTime = !info.times.empty();
  const std::string timeUnits = ownTime ? info.timeUnits : "days since 1901-01-01 00:00:00";
  const std::string calendar = ownTime ? info.calendar : "standard";
  if (!(defineCoordinate(file, "time", timeDim, bndsDim, timeUnits.c_str(), "time", "T", ids.time, ids.timeBounds) &&
        putText(file, ids.time, "calendar", calendar) &&
        defineCoordinate(file, "lat", latDim, bndsDim, "degrees_north", "latitude", "Y", ids.lat, ids.latBounds) &&
        defineCoordinate(file, "lon", lonDim, bndsDim, "degrees_east", "longitude", "X", ids.lon, ids.lonBounds)))
    return false;

  const int dims[3] = {timeDim, latDim, lonDim};
  const ChunkShape shape = chunkShape(months, rows, columns);
  const size_t chunks[3] = {shape.months, shape.rows, shape.columns};
  if (!(ok(file, nc_def_var(file.id, info.variable.c_str(), valueType(info), 3, dims, &ids.values)) &&
        ok(file, nc_def_var_chunking(file.id, ids.values, NC_CHUNKED, chunks)) &&
        (deflateLevel == 0 || ok(file, nc_def_var_deflate(file.id, ids.values, 1, 1, deflateLevel))) &&
        defineValueForm(file, info.valueForm, ids.values) && putText(file, ids.values, "long_name", info.longName) &&
        putText(file, ids.values, "units", info.units) &&
        // Every chunk is written whole, once, so the library has nothing to keep for later: without a
        // cache it compresses each chunk straight out of the caller's block.
        ok(file, nc_set_var_chunk_cache(file.id, ids.values, 0, 1, 1.0f))))
    return false;
  return defineGlobals(file, region, info) && ok(file, nc_enddef(file.id));
}

bool writeAxes(NcFile& file, const RegionData& region, const RunInfo& info, const Ids& ids) {
  const int64_t months = int64_t{region.yearCount} * 12;
  const int32_t columns = region.colCount1 + region.colCount2;
  std::vector<double> middle(static_cast<size_t>(months));
  std::vector<double> bounds(static_cast<size_t>(months) * 2);
  if (!info.times.empty() && info.times.size() == middle.size() && info.timeBounds.size() == bounds.size()) {
    middle = info.times;
    bounds = info.timeBounds;
  } else {
    for (int64_t k = 0; k < months; ++k) {
      const MonthBounds m = monthBounds(region.yrmin, k);
      middle[k] = m.middle;
      bounds[2 * k] = m.start;
      bounds[2 * k + 1] = m.end;
    }
  }
  if (!(ok(file, nc_put_var_double(file.id, ids.time, middle.data())) &&
        ok(file, nc_put_var_double(file.id, ids.timeBounds, bounds.data()))))
    return false;

  // Latitudes north to south, as the data file and the time-series file give the rows; the edges of
  // the data's grid, which neighbouring rows share.
  middle.resize(region.rowCount);
  bounds.resize(2 * static_cast<size_t>(region.rowCount));
  for (int32_t i = 0; i < region.rowCount; ++i) {
    const RegionCell& cell = region.cells[static_cast<size_t>(i) * columns];
    middle[i] = cellLatitude(region, cell);
    bounds[2 * i] = region.centres->latEdges[cell.row - 1];
    bounds[2 * i + 1] = region.centres->latEdges[cell.row];
  }
  if (!(ok(file, nc_put_var_double(file.id, ids.lat, middle.data())) &&
        ok(file, nc_put_var_double(file.id, ids.latBounds, bounds.data()))))
    return false;

  middle.resize(columns);
  bounds.resize(2 * static_cast<size_t>(columns));
  for (int32_t j = 0; j < columns; ++j) {
    middle[j] = axisLon(region, j);
    // The cell's edges moved as its centre was (by whole turns, from the grid's own longitudes).
    const RegionCell& cell = region.cells[cellInRow(region, j)];
    const double turn = middle[j] - region.centres->lon[cell.column];
    bounds[2 * j] = region.centres->lonEdges[cell.column - 1] + turn;
    bounds[2 * j + 1] = region.centres->lonEdges[cell.column] + turn;
  }
  return ok(file, nc_put_var_double(file.id, ids.lon, middle.data())) &&
         ok(file, nc_put_var_double(file.id, ids.lonBounds, bounds.data()));
}

// What the file holds of month k of a cell: its value, or the fill for sea and missing months. Floats
// take the value unpacked; packed integers the number stored, as the data file stores it.
struct FloatValues {
  float fill;
  float operator()(const RegionCell& cell, int64_t k) const {
    if (!keptCell(cell)) return fill;
    const double value = seriesValue(cell.series, k);
    return value == MISSING_VALUE ? fill : static_cast<float>(value);
  }
};
template <typename T>
struct PackedValues {
  T fill;
  T operator()(const RegionCell& cell, int64_t k) const {
    if (!keptCell(cell)) return fill;
    const float stored = cell.series.values[k * cell.series.stride];
    return stored == MISSING_VALUE ? fill : static_cast<T>(stored);
  }
};

// The values, one band of chunks at a time (the chunks of one stretch of months and one stretch of
// rows), gathered month by month, the order the values lie in memory. Each run of neighbouring tiles
// with land is handed over in one call as whole chunks, so the library compresses every chunk once
// and keeps nothing back; the writer holds one band, never the region's values. Tiles without land
// are left unwritten: they read as the fill value.
template <typename T, typename Values>
bool writeValues(NcFile& file, const RegionData& region, int var, Values valueOf) {
  const size_t months = static_cast<size_t>(region.yearCount) * 12;
  const size_t rows = static_cast<size_t>(region.rowCount);
  const size_t columns = static_cast<size_t>(region.colCount1 + region.colCount2);
  const ChunkShape shape = chunkShape(months, rows, columns);
  const size_t tiles = (columns + shape.columns - 1) / shape.columns;

  struct Run {
    size_t first;  // lon axis column
    size_t width;
  };
  std::vector<Run> runs;
  runs.reserve(tiles);
  std::vector<T> band(shape.months * shape.rows * columns);
  std::vector<const RegionCell*> bandCells(shape.rows * columns);  // in file order
  std::vector<uint8_t> tileHasLand(tiles);
  for (size_t row0 = 0; row0 < rows; row0 += shape.rows) {
    const size_t bandRows = std::min(shape.rows, rows - row0);
    std::fill(tileHasLand.begin(), tileHasLand.end(), 0);
    for (size_t r = 0; r < bandRows; ++r) {
      for (size_t j = 0; j < columns; ++j) {
        const RegionCell* cell = &region.cells[(row0 + r) * columns + cellInRow(region, static_cast<int32_t>(j))];
        bandCells[r * columns + j] = cell;
        if (keptCell(*cell)) tileHasLand[j / shape.columns] = 1;
      }
    }
    runs.clear();
    for (size_t t = 0; t < tiles; ++t) {
      if (!tileHasLand[t]) continue;
      const size_t first = t * shape.columns;
      const size_t width = std::min(shape.columns, columns - first);
      if (!runs.empty() && runs.back().first + runs.back().width == first)
        runs.back().width += width;
      else
        runs.push_back({first, width});
    }
    for (size_t month0 = 0; month0 < months; month0 += shape.months) {
      const size_t bandMonths = std::min(shape.months, months - month0);
      // A run's block, bandMonths x bandRows x its width, lies where its first column would in a block
      // of the whole band's width.
      const auto block = [&](const Run& run) { return band.data() + bandMonths * bandRows * run.first; };
      for (size_t m = 0; m < bandMonths; ++m) {
        const int64_t k = static_cast<int64_t>(month0 + m);
        for (size_t r = 0; r < bandRows; ++r) {
          const RegionCell* const* rowCells = &bandCells[r * columns];
          for (const Run& run : runs) {
            T* out = block(run) + (m * bandRows + r) * run.width;
            for (size_t c = 0; c < run.width; ++c) out[c] = valueOf(*rowCells[run.first + c], k);
          }
        }
      }
      for (const Run& run : runs) {
        const size_t start[3] = {month0, row0, run.first};
        const size_t count[3] = {bandMonths, bandRows, run.width};
        if (!ok(file, nc_put_vara(file.id, var, start, count, block(run)))) return false;
      }
    }
  }
  return true;
}

bool writeAllValues(NcFile& file, const RegionData& region, const RunInfo& info, int var) {
  const NetcdfValueForm& form = info.valueForm;
  if (!form.packed) return writeValues<float>(file, region, var, FloatValues{form.fill});
  switch (form.type) {
    case NC_BYTE:
      return writeValues<signed char>(file, region, var,
                                      PackedValues<signed char>{static_cast<signed char>(form.packedFill)});
    case NC_SHORT:
      return writeValues<int16_t>(file, region, var, PackedValues<int16_t>{static_cast<int16_t>(form.packedFill)});
    default:
      return writeValues<int32_t>(file, region, var, PackedValues<int32_t>{static_cast<int32_t>(form.packedFill)});
  }
}

}  // namespace

bool writeRegionNetcdf(const RegionData& region, const RunInfo& info, int deflateLevel, const std::string& path,
                       std::string& error) {
  error.clear();
  if (deflateLevel < 0 || deflateLevel > 9) {
    error = "writing " + path + ": deflate level " + std::to_string(deflateLevel) + " is not one of 0..9";
    return false;
  }
  // The file is made here first, as the text files are, so that a missing folder or a file already
  // there is reported in the system's words (the library calls a missing folder "Permission denied").
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = "writing " + path + ": " + std::strerror(errno);
    return false;
  }
  close(fd);
  NcFile file{-1, path, error, "writing"};
  if (!ok(file, nc_create(path.c_str(), NC_NETCDF4 | NC_CLASSIC_MODEL | NC_CLOBBER, &file.id))) {
    file.id = -1;
    return giveUp(file);
  }
  Ids ids{};
  if (define(file, region, info, deflateLevel, ids) && writeAxes(file, region, info, ids) &&
      writeAllValues(file, region, info, ids.values)) {
    const int closed = nc_close(file.id);
    if (closed == NC_NOERR) return true;
    ok(file, closed);
  }
  return giveUp(file);
}
