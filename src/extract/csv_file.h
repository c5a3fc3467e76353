// NAME.csv: the values of one region as one row per land cell, year and month, for spreadsheets and
// data-frame tools.
#pragma once

#include <string>

#include "extract/region_data.h"

// NAME.csv: header `lon,lat,year,month,value`, then one row per land cell, year and month in the .TSF's
// order (cells in RegionData order, skipping sea cells; per cell, year by year, January to December);
// lon, lat and value with the .TSF's digits (value `-1.23`, not padded); a missing month (-99.99) is an empty value.
// `path` must not exist yet. False on failure, with `error` saying what failed ("writing PATH: REASON").
bool writeRegionCsv(const RegionData& region, const std::string& path, std::string& error);
