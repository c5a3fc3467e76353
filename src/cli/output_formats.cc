/*
 * Binds each output format to its writer and holds the table that drives which formats are chosen.
 * --format names are looked up regardless of ASCII case, the defaults come from each row's
 * byDefault flag, and the help text lists the names. The chart, mean and stats writers share one
 * mean per region, computed on first use and kept through the RegionOutput's pointer.
 */
#include "cli/output_formats.h"

#include "extract/csv_file.h"
#include "extract/region_files.h"
#include "netcdf/netcdf_module.h"
#include "picture/picture_files.h"
#include "picture/region_mean.h"
#include "text/buffered_writer.h"

namespace {

bool writeTimeSeries(const RegionOutput& out, const std::string& path, std::string& error) {
  BufferedWriter file;
  // The outcome is taken from closeWriter alone, with writerError as the reason, whether or not
  // createWriter succeeded.
  if (createWriter(file, path)) writeRegionTimeSeries(file, out.tags, out.yearLines, out.region);
  if (closeWriter(file)) return true;
  error = writerError(file);
  return false;
}

bool writeCellList(const RegionOutput& out, const std::string& path, std::string& error) {
  BufferedWriter file;
  if (createWriter(file, path)) writeRegionCellList(file, out.tags, out.region);
  if (closeWriter(file)) return true;
  error = writerError(file);
  return false;
}

bool writeCsv(const RegionOutput& out, const std::string& path, std::string& error) {
  return writeRegionCsv(out.region, path, error);
}

bool writeNetcdf(const RegionOutput& out, const std::string& path, std::string& error) {
  // A region without any cell has no grid to lay its values on.
  if (out.region.cells.empty()) return true;
  const NetcdfModule* const module = loadNetcdfModule(error);
  return module != nullptr && module->writeRegion(out.region, out.info, out.netcdfDeflate, path, error);
}

const RegionMean& regionMean(const RegionOutput& out) {
  // `mean` points at storage that outlives a single writer call. Whichever of svg, mean or stats
  // runs first computes the mean, and the others reuse it.
  if (!*out.mean) *out.mean = computeRegionMean(out.region);
  return **out.mean;
}

bool writeSvg(const RegionOutput& out, const std::string& path, std::string& error) {
  return writeRegionSvg(out.region, regionMean(out), out.landMask, path, error);
}

bool writeMean(const RegionOutput& out, const std::string& path, std::string& error) {
  return writeRegionMeanCsv(regionMean(out), path, error);
}

bool writeStats(const RegionOutput& out, const std::string& path, std::string& error) {
  return writeRegionStatsCsv(regionMean(out), path, error);
}

bool writeCells(const RegionOutput& out, const std::string& path, std::string& error) {
  return writeRegionCellsCsv(out.region, path, error);
}

}  // namespace

// A row's place is its index in FormatSet and in kNetcdfFormat (3) and kSvgFormat (4), so
// inserting a row shifts those. The array size 8 must match FormatSet's.
const std::array<OutputFormat, 8> kOutputFormats = {{
    {"tsf", ".TSF", "NAME.TSF (time series)", true, writeTimeSeries},
    {"xy", ".XY", "NAME.XY (cell list)", true, writeCellList},
    {"csv", ".csv", "NAME.csv (one row a month)", true, writeCsv},
    {"nc", ".nc", "NAME.nc (netCDF, CF)", false, writeNetcdf},
    {"svg", ".svg", "NAME.svg (map and chart)", false, writeSvg},
    {"mean", ".mean.csv", "NAME.mean.csv (the chart's mean series)", false, writeMean},
    {"stats", ".stats.csv", "NAME.stats.csv (mean and % of area in drought)", false, writeStats},
    {"cells", ".cells.csv", "NAME.cells.csv (covers and weights)", false, writeCells},
}};

FormatSet defaultFormats() {
  FormatSet set{};
  for (size_t i = 0; i < kOutputFormats.size(); ++i) set[i] = kOutputFormats[i].byDefault;
  return set;
}

std::optional<size_t> findFormat(std::string_view name) {
  for (size_t i = 0; i < kOutputFormats.size(); ++i) {
    const std::string_view known = kOutputFormats[i].name;
    if (known.size() != name.size()) continue;
    bool same = true;
    for (size_t k = 0; k < name.size(); ++k) {
      // Only ASCII A to Z is folded, and the table's names are lower case, so "TSF" and "Tsf" both
      // find "tsf" while non-ASCII input never matches.
      const char c = name[k] >= 'A' && name[k] <= 'Z' ? static_cast<char>(name[k] - 'A' + 'a') : name[k];
      same = same && c == known[k];
    }
    if (same) return i;
  }
  return std::nullopt;
}

std::string formatNames() {
  std::string names;
  // Names are joined with ", " for messages, while defaultFormatNames joins with a bare comma, as
  // in "tsf,xy,csv".
  for (const OutputFormat& format : kOutputFormats) names.append(names.empty() ? "" : ", ").append(format.name);
  return names;
}

std::string defaultFormatNames() {
  std::string names;
  for (const OutputFormat& format : kOutputFormats) {
    if (format.byDefault) names.append(names.empty() ? "" : ",").append(format.name);
  }
  return names;
}
