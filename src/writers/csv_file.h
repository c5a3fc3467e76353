// NAME.csv: the values of one region as one row per land cell, year and month, for spreadsheets and
// data-frame tools; and NAME.cells.csv, the region's cells with the weights its figures use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "regions/region_data.h"

struct BufferedWriter;

// Values that the .TSF's six characters cannot show (it prints ******): NaN, the infinities, and
// numbers below -99.99 or from 1000 on.
struct UnshownValues {
  int64_t count = 0;
  std::vector<const RegionCell*> cells;  // the cells that hold any, in the file's order
};

// NAME.csv: header `lon,lat,year,month,value`, then one row per land cell, year and month in the .TSF's
// order (cells in RegionData order, skipping sea cells; per cell, year by year, January to December);
// lon, lat and value with the .TSF's digits (value `-1.23`, not padded); a missing month (-99.99) is an
// empty value. The value column holds numbers or nothing: a value the .TSF cannot show is the number
// with two decimals (shortest exact form beyond 10^16), and NaN and INF are empty; they are counted in
// `unshown` when it is given. `path` must not exist yet. False on failure, with `error` saying what
// failed ("writing PATH: REASON").
bool writeRegionCsv(const RegionData& region, const std::string& path, std::string& error,
                    UnshownValues* unshown = nullptr);

// The warning that says how many such values the region has and in which cells.
std::string unshownValuesWarning(const RegionData& region, const UnshownValues& unshown);

// The same rows without the header, each after `rowPrefix` (at most kMaxCsvRowPrefix characters),
// for a table of many regions: "alps," before "5.250,47.750,1901,1,-0.17".
inline constexpr size_t kMaxCsvRowPrefix = 128;
void writeRegionCsvRows(BufferedWriter& file, const RegionData& region, std::string_view rowPrefix);

// NAME.cells.csv: header `lon,lat,cover,weight`, then one row per cell of the region (every cell with
// some of its area inside it, land and sea, in the .TSF's order): its centre as NAME.csv writes it,
// the share of its area inside the region, and cellWeight (the cover times the cosine of the
// centre's latitude), each in the fewest digits that read back as the figure the program used.
// `path` must not exist yet. False on failure, with `error` saying what failed.
inline constexpr std::string_view kCellsCsvHeader = "lon,lat,cover,weight";
bool writeRegionCellsCsv(const RegionData& region, const std::string& path, std::string& error);

// The same rows without the header, each after `rowPrefix`, for a table of many regions.
void writeRegionCellsRows(BufferedWriter& file, const RegionData& region, std::string_view rowPrefix);
