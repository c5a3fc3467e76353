// The files `gridsifter extract` can write, as one table: each format's name on the command line, the
// suffix of its files, its help line and its writer. Parsing --format, the help text, the names the
// run plans, the writing and the manifest all read this table; a new format is one row here and its
// writer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/line_tags.h"
#include "output/year_line.h"
#include "regions/region_data.h"

struct BufferedWriter;
struct RegionMean;
struct UnshownValues;

// What a region's writers are handed: the region, the run, and what several formats share.
struct RegionOutput {
  const RegionData& region;
  const RunInfo& info;
  const LineTags& tags;
  const YearLines& yearLines;
  const GridLandMask& landMask;
  int netcdfDeflate;
  // The region's mean, which the chart, the mean file and the stats file show, worked out once for all.
  std::optional<RegionMean>* mean;
  // What a writer has to warn of about the region's values, one warning each.
  std::vector<std::string>* warnings;
  // The values the .TSF cannot show as numbers, counted by the first of its writer and the CSV's.
  UnshownValues* unshown;
};

// Whether a format writes a file per region (NAME + suffix) or files for the whole run.
enum class FormatScope : uint8_t { Region, Run };

struct OutputFormat {
  std::string_view name;    // as --format takes it
  std::string_view suffix;  // the region's file: NAME + suffix
  std::string_view help;    // what the file holds, for --help
  bool byDefault;           // written when --format is not given
  FormatScope scope;
  // Writes the region's file at `path` (which must not exist yet); false with `error` set. Null for a
  // format of the whole run.
  bool (*write)(const RegionOutput& out, const std::string& path, std::string& error);
  std::string_view withoutLand;  // what the region's file holds when the region has no land cell
  // A CSV format's header line (without its line feed) and the rows of one region, each row after
  // `rowPrefix`: the run's table of the format (`table` + suffix) holds the rows of every region after
  // a leading region column. Null for other formats.
  std::string_view csvHeader;
  void (*writeRows)(const RegionOutput& out, BufferedWriter& file, std::string_view rowPrefix);
};

inline constexpr size_t kFormatCount = 9;
extern const std::array<OutputFormat, kFormatCount> kOutputFormats;

// The formats a run writes, by their place in the table.
using FormatSet = std::array<bool, kFormatCount>;
FormatSet defaultFormats();

// The index of the format called `name` (letter case does not count), or nothing.
std::optional<size_t> findFormat(std::string_view name);

// "tsf, xy, csv, nc, svg, mean, stats, cells, table": every format's name, for help and messages.
std::string formatNames();
// "tsf,xy,csv": the default formats.
std::string defaultFormatNames();

// What a region without any land cell was written as, for its warning and its manifest entry:
// "NAME.TSF (empty), NAME.csv (header only), NAME.nc (fill values only)"; a region without any cell at
// all (off a regional grid) has no netCDF file.
std::string withoutLandText(const FormatSet& formats, const std::string& regionName, bool anyCell = true);

// The warning about the values the .TSF cannot show as numbers: how many, in which cells, and how the
// formats written give them.
std::string unshownValuesWarning(const RegionData& region, const UnshownValues& unshown, const FormatSet& formats);

// The formats that need more than their writer: netCDF its module, the pictures the run's overview
// and the land of the whole grid, the run's tables every region's rows as the regions are written.
inline constexpr size_t kTsfFormat = 0;
inline constexpr size_t kCsvFormat = 2;
inline constexpr size_t kNetcdfFormat = 3;
inline constexpr size_t kSvgFormat = 4;
inline constexpr size_t kTableFormat = 8;
