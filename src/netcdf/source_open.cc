/*
 * Opens a netCDF file through the netCDF C library and fills an NcSource from it. The steps run in
 * this order: a size check of a classic header, the library open, the choice of variable, its
 * latitude, longitude and time coordinates, the decoding of the monthly time axis, the value
 * attributes, and last the storage layout. openNcSource drives the steps up to the open and hands
 * the rest to openSource. Each later step uses what earlier ones stored in the source: readStorage
 * needs the months, the grid, the value type and the axis places. On a failure after the open, the
 * file is closed and the source is reset, keeping only the two flags that say why it was refused.
 */
#include "netcdf/source_open.h"

#include <fcntl.h>
#include <netcdf.h>
#include <netcdf_filter.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "grid/data_file_kind.h"
#include "netcdf/classic_header.h"
#include "netcdf/nc_status.h"
#include "netcdf/variable_choice.h"
#include "text/shown_text.h"

namespace {

// Keeps the first message, so a later failure on the way out never overwrites the cause already
// recorded; it returns false so callers can write `return fail(...)`.
bool fail(NcFile& file, const std::string& message) {
  if (file.error.empty()) file.error = message;
  return false;
}

// What the first bytes of a file that the library would not open say it is; "" when they say nothing
// (a netCDF file the library fails on, or a file that cannot be read at all).
std::string contentProblem(const std::string& path) {
  // The file is opened again with plain POSIX calls because the library refused it; a file that
  // cannot be opened yields "", leaving the library's status to be reported instead.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  std::unique_ptr<unsigned char[]> head(new (std::nothrow) unsigned char[kDataFileHeadBytes]);
  size_t n = 0;
  // Reads until kDataFileHeadBytes are in or the file ends, so a short file hands sniffDataFile
  // only the n bytes it has; a read interrupted by a signal is retried, and any other error stops
  // with what was read so far.
  while (head && n < kDataFileHeadBytes) {
    const ssize_t got = read(fd, head.get() + n, kDataFileHeadBytes - n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    n += static_cast<size_t>(got);
  }
  close(fd);
  // A failed nothrow allocation leaves head null and is treated like an unreadable file.
  if (!head) return "";
  const DataFileKind kind = sniffDataFile(head.get(), n);
  // Text reaches the netCDF reader only when named as netCDF; it is the text reader's to read.
  if (kind == DataFileKind::Text) return shownPath(path) + " is not a netCDF file";
  // A null problem means the head names nothing wrong, so the caller falls back on the library's
  // status.
  const char* problem = dataFileKindProblem(kind);
  return problem ? shownPath(path) + " " + problem : "";
}

// A numeric attribute; an attribute of text is present with its text and no numbers; not present
// when missing or of another type.
NcNumbers numbers(int ncid, int varid, const char* name) {
  NcNumbers out;
  size_t length = 0;
  // Type ids above NC_STRING are user-defined types (compound, enum, opaque, variable-length),
  // which have no numeric reading here, so they count as absent like a missing attribute.
  if (nc_inq_att(ncid, varid, name, &out.type, &length) != NC_NOERR || out.type > NC_STRING) return {};
  if (out.type == NC_CHAR || out.type == NC_STRING) {
    out.present = out.isText = true;
    out.text = ncTextAttribute(ncid, varid, name);
    return out;
  }
  // Numbers are fetched as doubles through the library's conversion; a zero-length numeric
  // attribute is present with no values, and a failed conversion makes the whole attribute absent.
  out.values.resize(length);
  if (length > 0 && nc_get_att_double(ncid, varid, name, out.values.data()) != NC_NOERR) return {};
  out.present = true;
  return out;
}

// The values of the coordinate variable of dimension `dim`, unpacked if packed, and its cell bounds
// (two a value) when it names a variable of them; for an axis of one value also its spacing from the
// bounds (0 when it has none).
bool readCoordinate(NcFile& file, int dim, const char* what, std::vector<double>& values, double& singleStep,
                    std::vector<double>* cellBounds = nullptr) {
  // The coordinate variable must carry the dimension's own name and be one-dimensional over
  // exactly that dimension; otherwise the error names the file and the variable that was looked
  // for.
  char name[NC_MAX_NAME + 1] = {};
  size_t length = 0;
  file.context = std::string("its ") + what + " dimension";
  if (!ok(file, nc_inq_dim(file.id, dim, name, &length))) return false;
  file.context = std::string("its ") + what + " values (variable " + shownText(name) + ")";
  int var = -1, ndims = 0, varDim = -1;
  if (nc_inq_varid(file.id, name, &var) != NC_NOERR || nc_inq_varndims(file.id, var, &ndims) != NC_NOERR ||
      ndims != 1 || nc_inq_vardimid(file.id, var, &varDim) != NC_NOERR || varDim != dim)
    return fail(file, shownPath(file.path) + " has no " + what + " values (no variable " + shownText(name) + ")");
  values.resize(length);
  if (length > 0 && !ok(file, nc_get_var_double(file.id, var, values.data()))) return false;
  // Packed coordinates become value * scale_factor + add_offset, each taken from its first value,
  // with a missing one counting as 1 or 0; a text attribute is present but has no values, so it is
  // ignored. Example: 1800 stored with scale 0.1 and offset -90 gives 90.
  const NcNumbers scale = numbers(file.id, var, "scale_factor");
  const NcNumbers offset = numbers(file.id, var, "add_offset");
  if ((scale.present && !scale.values.empty()) || (offset.present && !offset.values.empty())) {
    const double s = scale.present && !scale.values.empty() ? scale.values[0] : 1.0;
    const double o = offset.present && !offset.values.empty() ? offset.values[0] : 0.0;
    for (double& v : values) v = v * s + o;
  }
  // Bounds are optional: a missing bounds attribute, a variable that is not 2-D, a first dimension
  // other than this one, a second dimension not of length 2, or a failed read all return true with
  // singleStep 0 and cellBounds untouched.
  singleStep = 0;
  const std::string boundsName = ncTextAttribute(file.id, var, "bounds");
  int bounds = -1, boundsDims = 0;
  size_t pair = 0;
  int dims[2] = {-1, -1};
  if (boundsName.empty() || nc_inq_varid(file.id, boundsName.c_str(), &bounds) != NC_NOERR ||
      nc_inq_varndims(file.id, bounds, &boundsDims) != NC_NOERR || boundsDims != 2 ||
      nc_inq_vardimid(file.id, bounds, dims) != NC_NOERR || dims[0] != dim ||
      nc_inq_dimlen(file.id, dims[1], &pair) != NC_NOERR || pair != 2)
    return true;
  std::vector<double> edges(2 * length);
  if (length == 0 || nc_get_var_double(file.id, bounds, edges.data()) != NC_NOERR) return true;
  // A single value has no neighbour to give a spacing, so the spacing comes from its two edges:
  // edges 10 and 12.5 give 2.5.
  if (length == 1) singleStep = std::fabs(edges[1] - edges[0]);
  if (cellBounds != nullptr) *cellBounds = std::move(edges);
  return true;
}

std::string formatName(int format) {
  switch (format) {
    case NC_FORMAT_CLASSIC:
      return "netCDF classic";
    case NC_FORMAT_64BIT_OFFSET:
      return "netCDF 64-bit offset";
    case NC_FORMAT_CDF5:
      return "netCDF CDF5";
    case NC_FORMAT_NETCDF4:
      return "netCDF-4";
    case NC_FORMAT_NETCDF4_CLASSIC:
      return "netCDF-4 classic model";
    default:
      return "netCDF";
  }
}

bool readStorage(NcFile& file, NcSource& source) {
  int format = 0;
  if (!ok(file, nc_inq_format(file.id, &format))) return false;
  NcStorage& s = source.storage;
  s.months = static_cast<size_t>(source.time.monthCount);
  s.rows = static_cast<size_t>(source.grid.rows);
  s.columns = static_cast<size_t>(source.grid.columns);
  s.valueBytes = ncTypeBytes(source.values.type);
  source.storageText = formatName(format);
  // Only the two netCDF-4 formats have chunks, filters and a chunk cache; classic, 64-bit offset
  // and CDF5 files stop here, with storage left unchunked and unfiltered.
  source.hasChunkCache = format == NC_FORMAT_NETCDF4 || format == NC_FORMAT_NETCDF4_CLASSIC;
  if (!source.hasChunkCache) {
    source.storageText += ", contiguous";
    return true;
  }
  int kind = NC_CONTIGUOUS, shuffle = 0, deflate = 0, level = 0, checksum = 0;
  size_t chunks[3] = {1, 1, 1};
  size_t filterCount = 0;
  unsigned int filters[32] = {};
  // The first filter query passes no array and only counts the filters.
  if (!(ok(file, nc_inq_var_chunking(file.id, source.varid, &kind, chunks)) &&
        ok(file, nc_inq_var_deflate(file.id, source.varid, &shuffle, &deflate, &level)) &&
        ok(file, nc_inq_var_fletcher32(file.id, source.varid, &checksum)) &&
        ok(file, nc_inq_var_filter_ids(file.id, source.varid, &filterCount, nullptr))))
    return false;
  // Deflate, shuffle and the checksum are among the filter ids too; others are named only as "other".
  size_t others = filterCount;
  // The ids are fetched only when they fit the 32-slot array; with more filters than that, every
  // one is counted as other.
  if (filterCount <= 32 && ok(file, nc_inq_var_filter_ids(file.id, source.varid, &filterCount, filters))) {
    others = 0;
    for (size_t i = 0; i < filterCount; ++i) others += filters[i] > 3 ? 1 : 0;  // 1 deflate, 2 shuffle, 3 checksum
  }
  s.chunked = kind == NC_CHUNKED;
  if (s.chunked) {
    // The plan takes the chunk's extent along time, latitude and longitude, whatever their order.
    for (int axis = 0; axis < 3; ++axis) s.chunk[axis] = chunks[s.axisAt[axis]];
    source.storageText +=
        ", chunks " + std::to_string(chunks[0]) + " x " + std::to_string(chunks[1]) + " x " + std::to_string(chunks[2]);
  } else {
    source.storageText += kind == NC_COMPACT ? ", compact" : ", contiguous";
  }
  // Filters apply only to chunked storage; any one of them marks every chunk as read whole and
  // decoded each time, which is what the slab plan sizes its cache for.
  s.filtered = s.chunked && (deflate || shuffle || checksum || filterCount > 0);
  if (deflate)
    source.storageText += ", deflate level " + std::to_string(level) + (shuffle ? " with shuffle" : "");
  else if (shuffle)
    source.storageText += ", shuffle";
  if (others > 0) source.storageText += ", other filters";
  return true;
}

bool openSource(NcFile& file, const std::string& wanted, std::optional<double> missing, NcSource& out) {
  NcChosenVariable chosen;
  // chooseNcVariable writes its own message; the flag tells the caller that failure came from no
  // single variable being found, which the user can settle by naming one.
  if (!chooseNcVariable(file.id, wanted, file.path, chosen, file.error)) {
    out.variableUnclear = true;
    return false;
  }
  out.varid = chosen.varid;
  out.variable = chosen.name;
  out.longName = ncTextAttribute(file.id, chosen.varid, "long_name");
  out.units = ncTextAttribute(file.id, chosen.varid, "units");
  for (int axis = 0; axis < 3; ++axis) out.storage.axisAt[axis] = chosen.axisAt[axis];

  std::vector<double> lats, lons, latBounds, lonBounds;
  double latStep = 0, lonStep = 0, unused = 0;
  std::string gridNote;
  // The grid is made from latitude and longitude before time is read, and the first failing step
  // stops the chain with its own message; time asks for no cell bounds, and its single-value step
  // goes to `unused`.
  if (!(readCoordinate(file, chosen.latDim, "latitude", lats, latStep, &latBounds) &&
        readCoordinate(file, chosen.lonDim, "longitude", lons, lonStep, &lonBounds) &&
        makeNcGrid(lats.data(), lats.size(), latStep, lons.data(), lons.size(), lonStep, file.path, out.grid, out.map,
                   gridNote, file.error) &&
        readCoordinate(file, chosen.timeDim, "time", out.times, unused)))
    return false;
  ncGridCentres(out.grid, out.map, lats.data(), lons.data(), latBounds, lonBounds, out.centres);
  char timeName[NC_MAX_NAME + 1] = {};
  int timeVar = -1;
  file.context = "its time axis";
  // The time variable is found again by its dimension's name, which readCoordinate has already
  // checked; its calendar and units attributes drive the monthly decoding.
  if (!(ok(file, nc_inq_dimname(file.id, chosen.timeDim, timeName)) &&
        ok(file, nc_inq_varid(file.id, timeName, &timeVar))))
    return false;
  out.calendarAttribute = ncTextAttribute(file.id, timeVar, "calendar");
  out.timeUnits = ncTextAttribute(file.id, timeVar, "units");
  if (!decodeMonthlyAxis(out.times.data(), out.times.size(), out.timeUnits, out.calendarAttribute, file.path, out.time,
                         file.error))
    return false;
  // Years outside 1 to 9999 set the same flag as refused value attributes.
  if (!monthsInWrittenYears(out.time, file.path, file.error)) {
    out.attributesRefused = true;
    return false;
  }

  file.context = "the type and attributes of variable " + shownText(out.variable);
  NcValueAttributes attributes;
  if (!ok(file, nc_inq_vartype(file.id, out.varid, &attributes.type))) return false;
  // _Unsigned counts only when its text is exactly "true".
  attributes.unsignedFlag = ncTextAttribute(file.id, out.varid, "_Unsigned") == "true";
  attributes.fillValue = numbers(file.id, out.varid, "_FillValue");
  attributes.missingValue = numbers(file.id, out.varid, "missing_value");
  attributes.validMin = numbers(file.id, out.varid, "valid_min");
  attributes.validMax = numbers(file.id, out.varid, "valid_max");
  attributes.validRange = numbers(file.id, out.varid, "valid_range");
  attributes.scaleFactor = numbers(file.id, out.varid, "scale_factor");
  attributes.addOffset = numbers(file.id, out.varid, "add_offset");
  attributes.hasUserMissing = missing.has_value();
  attributes.userMissing = missing.value_or(0.0);
  out.attributes = attributes;
  const std::string what = "the variable " + shownText(out.variable) + " of " + shownPath(file.path);
  if (!checkNcValueAttributes(attributes, what, file.error)) {
    out.attributesRefused = true;
    return false;
  }
  if (!makeNcDecoding(attributes, what, out.values, file.error)) return false;
  out.decoding = out.values.description;
  if (!gridNote.empty()) out.decoding += ", " + gridNote;
  // The order is noted only when it is not (time, lat, lon), and with time first and lat second,
  // lon must be third. Example: axisAt {2, 0, 1} puts lat, lon, time at places 0, 1, 2, giving
  // "dimensions (lat, lon, time)".
  if (chosen.axisAt[0] != 0 || chosen.axisAt[1] != 1) {
    const char* names[3] = {"time", "lat", "lon"};
    std::string order;
    for (int place = 0; place < 3; ++place) {
      for (int axis = 0; axis < 3; ++axis) {
        if (chosen.axisAt[axis] == place) order += std::string(order.empty() ? "" : ", ") + names[axis];
      }
    }
    out.decoding += ", dimensions (" + order + ")";
  }
  out.decoding += ", calendar " + out.time.calendar;
  file.context = "how variable " + shownText(out.variable) + " is stored";
  return readStorage(file, out);
}

}  // namespace

bool openNcSource(const std::string& path, const std::string& variable, NcSource& out, std::string& error,
                  std::optional<double> missing) {
  error.clear();
  // Resetting first keeps fields from an earlier open out of this one.
  out = NcSource{};
  NcFile file{-1, path, error, "reading", "its header"};
  // A classic file's header is checked against the file's size first: the library would read the
  // data of a cut file as zeros, and spend minutes on a damaged count.
  switch (checkClassicFile(path, error)) {
    case ClassicHeaderEnd::NotClassic:
    case ClassicHeaderEnd::Sound:
      break;
    // A bad fill value in the header is reported as a refused attribute, like the attributes that
    // openSource checks.
    case ClassicHeaderEnd::BadFillValue:
      out.attributesRefused = true;
      return false;
    case ClassicHeaderEnd::Damaged:
    case ClassicHeaderEnd::Truncated:
    case ClassicHeaderEnd::Unreadable:
      return false;
  }
  const int status = nc_open(path.c_str(), NC_NOWRITE, &file.id);
  if (status != NC_NOERR) {
    // The file's content is asked first (gzip, text, or something else); the library's status is
    // reported only when the content says nothing.
    error = contentProblem(path);
    if (error.empty()) ok(file, status);
    return false;
  }
  out.ncid = file.id;
  out.path = path;
  if (openSource(file, variable, missing, out)) return true;
  // The two flags are saved across the reset, so a caller can still tell why opening failed.
  const bool unclear = out.variableUnclear, refused = out.attributesRefused;
  closeNcSource(out);
  out = NcSource{};
  out.variableUnclear = unclear;
  out.attributesRefused = refused;
  return false;
}

void closeNcSource(NcSource& source) {
  // The ids are set to -1 so that a second call, or a call on a source never opened, does nothing.
  if (source.ncid >= 0) nc_close(source.ncid);
  source.ncid = -1;
  source.varid = -1;
}
