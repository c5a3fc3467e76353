/*
 * Fills the table of output formats with one writer per region format, and answers questions about
 * that table: the default set, lookup by name, lists of names, and the text of two warnings. Every
 * region writer takes a RegionOutput. The chart, mean and stats writers share one region mean
 * through the optional that RegionOutput points to: whichever of them runs first fills it, and the
 * rest reuse it. The .TSF and .XY writers drive a BufferedWriter through create, write and close.
 * Each CSV format also has a row writer that appends its rows after a prefix, for the run's
 * tables.
 */
#include "writers/output_formats.h"

#include "analysis/region_mean.h"
#include "netcdf/netcdf_module.h"
#include "picture/picture_files.h"
#include "text/ascii.h"
#include "text/buffered_writer.h"
#include "writers/csv_file.h"
#include "writers/region_files.h"
#include "writers/region_mean_files.h"

namespace {

// The call to createWriter only decides whether the lines are written; closeWriter alone decides
// success, and on false the writer's own error text becomes `error`. Passing `out.unshown` lets
// this writer count the values the .TSF cannot show, unless another writer has already counted
// them.
bool writeTimeSeries(const RegionOutput& out, const std::string& path, std::string& error) {
  BufferedWriter file;
  if (createWriter(file, path)) writeRegionTimeSeries(file, out.tags, out.yearLines, out.region, out.unshown);
  if (closeWriter(file)) return true;
  error = writerError(file);
  return false;
}

// Has the same create, write and close pattern as the time series, but counts no unshown values,
// because a cell list carries no values.
bool writeCellList(const RegionOutput& out, const std::string& path, std::string& error) {
  BufferedWriter file;
  if (createWriter(file, path)) writeRegionCellList(file, out.tags, out.region);
  if (closeWriter(file)) return true;
  error = writerError(file);
  return false;
}

// Also gets `out.unshown`: whichever of this writer and the .TSF's runs first counts the values,
// and the other finds them already counted.
bool writeCsv(const RegionOutput& out, const std::string& path, std::string& error) {
  return writeRegionCsv(out.region, path, error, out.unshown);
}

void writeCsvRows(const RegionOutput& out, BufferedWriter& file, std::string_view rowPrefix) {
  writeRegionCsvRows(file, out.region, rowPrefix);
}

// Returns true without writing a file. withoutLandText skips netCDF under the same condition, so
// the warning names no file that was never written.
bool writeNetcdf(const RegionOutput& out, const std::string& path, std::string& error) {
  // A region without any cell has no grid to lay its values on.
  if (out.region.cells.empty()) return true;
  // A null module fails the write with the error that loadNetcdfModule left in `error`;
  // writeRegion is reached only with a module.
  const NetcdfModule* const module = loadNetcdfModule(error);
  return module != nullptr && module->writeRegion(out.region, out.info, out.netcdfDeflate, path, error);
}

// Requires `out.mean` to be non-null. The first call computes the mean and stores it in the
// optional; every later call for the same RegionOutput returns that stored mean without computing
// it again.
const RegionMean& regionMean(const RegionOutput& out) {
  if (!*out.mean) *out.mean = computeRegionMean(out.region);
  return **out.mean;
}

bool writeSvg(const RegionOutput& out, const std::string& path, std::string& error) {
  return writeRegionSvg(out.region, regionMean(out), out.landMask, path, error);
}

bool writeMean(const RegionOutput& out, const std::string& path, std::string& error) {
  return writeRegionMeanCsv(regionMean(out), path, error);
}

// Builds all of the region's rows in one string first, then appends them to the table in a single
// call.
void writeMeanRows(const RegionOutput& out, BufferedWriter& file, std::string_view rowPrefix) {
  std::string rows;
  appendRegionMeanRows(rows, regionMean(out), rowPrefix);
  append(file, rows);
}

bool writeStats(const RegionOutput& out, const std::string& path, std::string& error) {
  return writeRegionStatsCsv(regionMean(out), path, error);
}

void writeStatsRows(const RegionOutput& out, BufferedWriter& file, std::string_view rowPrefix) {
  std::string rows;
  appendRegionStatsRows(rows, regionMean(out), rowPrefix);
  append(file, rows);
}

bool writeCells(const RegionOutput& out, const std::string& path, std::string& error) {
  return writeRegionCellsCsv(out.region, path, error);
}

void writeCellsRows(const RegionOutput& out, BufferedWriter& file, std::string_view rowPrefix) {
  writeRegionCellsRows(file, out.region, rowPrefix);
}

}  // namespace

// The order of the rows fixes the indexes in the header: tsf 0, csv 2, nc 3, svg 4, table 8.
// Moving a row means changing those constants, and the tests that index `formats` by number. The
// fields are, in order: name, suffix, help, byDefault, scope, writer, withoutLand, csvHeader and
// row writer. Only tsf, xy and csv have byDefault set. Only csv, mean, stats and cells have a row
// writer, which runTablesHelp and tablesWithoutRows depend on. The table row has no writer of its
// own.
const std::array<OutputFormat, kFormatCount> kOutputFormats = {{
    {"tsf", ".TSF", "NAME.TSF (time series)", true, FormatScope::Region, writeTimeSeries, "empty", {}, nullptr},
    {"xy", ".XY", "NAME.XY (cell list)", true, FormatScope::Region, writeCellList, "empty", {}, nullptr},
    {"csv", ".csv", "NAME.csv (one row a month)", true, FormatScope::Region, writeCsv, "header only",
     "lon,lat,year,month,value", writeCsvRows},
    {"nc", ".nc", "NAME.nc (netCDF, CF)", false, FormatScope::Region, writeNetcdf, "fill values only", {}, nullptr},
    {"svg",
     ".svg",
     "NAME.svg (map and chart)",
     false,
     FormatScope::Region,
     writeSvg,
     "no value on its map",
     {},
     nullptr},
    {"mean", ".mean.csv", "NAME.mean.csv (the chart's mean series)", false, FormatScope::Region, writeMean,
     "no month with a mean", kRegionMeanCsvHeader, writeMeanRows},
    {"stats", ".stats.csv", "NAME.stats.csv (mean and % of area in drought)", false, FormatScope::Region, writeStats,
     "no month with a value", kRegionStatsCsvHeader, writeStatsRows},
    {"cells", ".cells.csv", "NAME.cells.csv (covers and weights)", false, FormatScope::Region, writeCells,
     "its cells, none of them land", kCellsCsvHeader, writeCellsRows},
    // The run's tables (see writers/run_tables.h); its help is made from the CSV formats above.
    {"table", "", "", false, FormatScope::Run, nullptr, {}, {}, nullptr},
}};

// Copies byDefault row by row, so the result has tsf, xy and csv on and the rest off.
FormatSet defaultFormats() {
  FormatSet set{};
  for (size_t i = 0; i < kOutputFormats.size(); ++i) set[i] = kOutputFormats[i].byDefault;
  return set;
}

// Scans the rows in order and returns the first match. For example, "CSV" gives 2 and "pdf" gives
// nothing.
std::optional<size_t> findFormat(std::string_view name) {
  for (size_t i = 0; i < kOutputFormats.size(); ++i) {
    if (sameIgnoringCase(name, kOutputFormats[i].name)) return i;
  }
  return std::nullopt;
}

// Puts ", " before every name except the first, for example "tsf, xy, csv, ..., table".
std::string formatNames() {
  std::string names;
  for (const OutputFormat& format : kOutputFormats) names.append(names.empty() ? "" : ", ").append(format.name);
  return names;
}

// Separates names with a bare comma, which gives "tsf,xy,csv". That is the exact text the help
// shows after "default: ", and the text a test feeds back to --format.
std::string defaultFormatNames() {
  std::string names;
  for (const OutputFormat& format : kOutputFormats) {
    if (format.byDefault) names.append(names.empty() ? "" : ",").append(format.name);
  }
  return names;
}

// Takes the chosen formats in table order. For formats tsf and csv and region "alps", the result
// is "alps.TSF (empty), alps.csv (header only)".
std::string withoutLandText(const FormatSet& formats, const std::string& regionName, bool anyCell) {
  std::string text;
  for (size_t f = 0; f < kOutputFormats.size(); ++f) {
    const OutputFormat& format = kOutputFormats[f];
    // Skips the run-scope table row, which writes no file per region.
    if (!formats[f] || format.scope != FormatScope::Region) continue;
    if (!anyCell && f == kNetcdfFormat) continue;  // no grid to lay its values on: not written
    text.append(text.empty() ? "" : ", ").append(regionName).append(format.suffix);
    text.append(" (").append(format.withoutLand).append(")");
  }
  return text;
}

// Lists at most ten cells as "lon lat" pairs. With 13 cells, the first ten are named and " and 3
// more" follows.
std::string unshownValuesWarning(const RegionData& region, const UnshownValues& unshown, const FormatSet& formats) {
  constexpr size_t kListed = 10;
  std::string cells;
  for (size_t i = 0; i < unshown.cells.size() && i < kListed; ++i) {
    // Holds two coordinate texts, the ", " written before every pair but the first, and the space
    // between longitude and latitude.
    char place[2 * kMaxCoordinateText + 4];
    char* at = place;
    // Uses the comma operator to write both separator characters in one statement.
    if (i > 0) *at++ = ',', *at++ = ' ';
    at = placeCoordinateText(at, cellLongitude(region, *unshown.cells[i]));
    *at++ = ' ';
    at = placeCoordinateText(at, cellLatitude(region, *unshown.cells[i]));
    cells.append(place, at);
  }
  if (unshown.cells.size() > kListed) cells += " and " + std::to_string(unshown.cells.size() - kListed) + " more";
  std::string how;
  // Describes only the formats the run writes. With both tsf and csv chosen, the two parts are
  // joined by ", ".
  if (formats[kTsfFormat]) how = region.fileStem + ".TSF shows them as ****** (NaN and INF as such)";
  if (formats[kCsvFormat]) {
    how += (how.empty() ? "" : ", ") + region.fileStem + ".csv gives them as numbers and leaves NaN and INF empty";
  }
  // Gives a message such as "region alps: 5 value(s) in 2 cell(s) do not fit the .TSF's six
  // characters: ...". `unshown.count` counts values and the cell count counts cells, so the two
  // can differ.
  return "region " + region.name + ": " + std::to_string(unshown.count) + " value(s) in " +
         std::to_string(unshown.cells.size()) + " cell(s) do not fit the .TSF's six characters: " + how +
         "; cells (lon lat): " + cells;
}
