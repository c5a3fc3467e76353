// NAME.csv: the values of one region as one row per land cell, year and month, for spreadsheets and
// data-frame tools; and NAME.cells.csv, the region's cells with the weights its figures use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "regions/region_data.h"
#include "writers/unshown_values.h"

struct BufferedWriter;

// NAME.csv: header `lon,lat,year,month,value`, then one row per land cell, year and month in the .TSF's
// order (cells in RegionData order, skipping sea cells; per cell, year by year, January to December);
// lon and lat as coordinateText gives them, the value with the .TSF's digits (value `-1.23`, not
// padded) for the text file, in the fewest digits that read back as it for a netCDF file; a missing
// month (-99.99) is an empty value. The value column holds numbers or nothing: a value the .TSF cannot show is the
// number with two decimals (shortest exact form beyond 10^16), and NaN and INF are empty; they are counted in `unshown`
// when it is given. `path` must not exist yet. False on failure, with `error` saying what failed ("writing PATH:
// REASON").
bool writeRegionCsv(const RegionData& region, const std::string& path, std::string& error,
                    UnshownValues* unshown = nullptr);

// The same rows without the header, each after `rowPrefix` (at most kMaxCsvRowPrefix characters: a
// region's name quoted), for a table of many regions: "alps," before "5.250,47.750,1901,1,-0.17".
inline constexpr size_t kMaxCsvRowPrefix = 1024;
void writeRegionCsvRows(BufferedWriter& file, const RegionData& region, std::string_view rowPrefix);

// A cell's coordinate as the CSV files give it: with three decimals, as the .TSF does, where those read
// back as the coordinate, else in the fewest digits that do (a 1/24-degree grid's 44.979166666666664).
// Returns the end of what was written at `at` (at most kMaxCoordinateText characters).
inline constexpr size_t kMaxCoordinateText = 32;
char* placeCoordinateText(char* at, double value);

// NAME.cells.csv: header `lon,lat,cover,weight`, then one row per cell of the region (every cell with
// some of its area inside it, land and sea, in the .TSF's order): its centre as NAME.csv writes it,
// the share of its area inside the region, and cellWeight (the cover times the cosine of the
// centre's latitude), each in the fewest digits that read back as the figure the program used.
// `path` must not exist yet. False on failure, with `error` saying what failed.
inline constexpr std::string_view kCellsCsvHeader = "lon,lat,cover,weight";
bool writeRegionCellsCsv(const RegionData& region, const std::string& path, std::string& error);

// The same rows without the header, each after `rowPrefix`, for a table of many regions.
void writeRegionCellsRows(BufferedWriter& file, const RegionData& region, std::string_view rowPrefix);
