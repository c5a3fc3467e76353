// NAME.csv: the values of one region as one row per land cell, year and month, for spreadsheets and
// data-frame tools.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "extract/region_data.h"

struct BufferedWriter;

// NAME.csv: header `lon,lat,year,month,value`, then one row per land cell, year and month in the .TSF's
// order (cells in RegionData order, skipping sea cells; per cell, year by year, January to December);
// lon, lat and value with the .TSF's digits (value `-1.23`, not padded); a missing month (-99.99) is an empty value.
// `path` must not exist yet. False on failure, with `error` saying what failed ("writing PATH: REASON").
bool writeRegionCsv(const RegionData& region, const std::string& path, std::string& error);

// The same rows without the header, each after `rowPrefix` (at most kMaxCsvRowPrefix characters),
// for a table of many regions: "alps," before "5.250,47.750,1901,1,-0.17".
inline constexpr size_t kMaxCsvRowPrefix = 128;
void writeRegionCsvRows(BufferedWriter& file, const RegionData& region, std::string_view rowPrefix);
