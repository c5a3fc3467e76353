// NAME.csv: the values of one region as one row per land cell, year and month, for spreadsheets and
// data-frame tools; and NAME.cells.csv, the region's cells with the weights its figures use.
#pragma once

#include <string>

#include "extract/region_data.h"

// NAME.csv: header `lon,lat,year,month,value`, then one row per land cell, year and month in the .TSF's
// order (cells in RegionData order, skipping sea cells; per cell, year by year, January to December);
// lon, lat and value with the .TSF's digits (value `-1.23`, not padded); a missing month (-99.99) is an empty value.
// `path` must not exist yet. False on failure, with `error` saying what failed ("writing PATH: REASON").
bool writeRegionCsv(const RegionData& region, const std::string& path, std::string& error);

// NAME.cells.csv: header `lon,lat,cover,weight`, then one row per cell of the region (every cell with
// some of its area inside it, land and sea, in the .TSF's order): its centre as NAME.csv writes it,
// the share of its area inside the region, and cellWeight (the cover times the cosine of the
// centre's latitude), each in the fewest digits that read back as the figure the program used.
// `path` must not exist yet. False on failure, with `error` saying what failed.
bool writeRegionCellsCsv(const RegionData& region, const std::string& path, std::string& error);
