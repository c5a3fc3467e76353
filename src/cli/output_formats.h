// The files `gridsifter extract` can write, as one table: each format's name on the command line, the
// suffix of its files, its help line and its writer. Parsing --format, the help text, the names the
// run plans, the writing and the manifest all read this table; a new format is one row here and its
// writer.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "extract/region_data.h"
#include "output/line_tags.h"
#include "output/year_line.h"

struct RegionMean;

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
};

struct OutputFormat {
  std::string_view name;    // as --format takes it
  std::string_view suffix;  // the region's file: NAME + suffix
  std::string_view help;    // what the file holds, for --help
  bool byDefault;           // written when --format is not given
  // Writes the region's file at `path` (which must not exist yet); false with `error` set.
  bool (*write)(const RegionOutput& out, const std::string& path, std::string& error);
};

extern const std::array<OutputFormat, 8> kOutputFormats;

// The formats a run writes, by their place in the table.
using FormatSet = std::array<bool, 8>;
FormatSet defaultFormats();

// The index of the format called `name` (letter case does not count), or nothing.
std::optional<size_t> findFormat(std::string_view name);

// "tsf, xy, csv, nc, svg, mean, stats, cells": every format's name, for help and messages.
std::string formatNames();
// "tsf,xy,csv": the default formats.
std::string defaultFormatNames();

// The formats that need more than their writer: netCDF its module, the pictures the run's overview
// and the land of the whole grid.
inline constexpr size_t kNetcdfFormat = 3;
inline constexpr size_t kSvgFormat = 4;
