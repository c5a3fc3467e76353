// A region's mean and its monthly figures of drought and wetness as CSV files (NAME.mean.csv,
// NAME.stats.csv), and their rows for the run's tables. Each writes a new file (one that exists is
// not replaced) and returns false with `error` set when it fails.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/region_mean.h"

bool writeRegionMeanCsv(const RegionMean& mean, const std::string& path, std::string& error);

// NAME.stats.csv: `year,month,mean,area_le_m4,area_le_m3,area_le_m2,area_ge_2,area_ge_3,area_ge_4,
// valid_area,cells`, one row a month: the weighted mean; the percentage of the weighted area of the
// land cells with a value that month at or below -4, -3, -2 and at or above +2, +3, +4; the
// percentage of the weighted area of the region's land cells that has a value; the cells with a
// value. The mean and the shares are empty in a month without any value; the valid area is empty
// only for a region without land.
bool writeRegionStatsCsv(const RegionMean& mean, const std::string& path, std::string& error);

// The whole text of each file, for the writers above and for tests.
std::string regionMeanCsvText(const RegionMean& mean);
std::string regionStatsCsvText(const RegionMean& mean);

// The head of a table's row for month `month` (from 0) of a span from `yrmin`: `rowPrefix`,
// the year and the month (1..12), each followed by a comma.
void appendMonthRowHead(std::string& out, std::string_view rowPrefix, int32_t yrmin, int64_t month);

// The mean and stats files' headers (without their line feeds), and their rows, each after
// `rowPrefix`, for a table of many regions.
inline constexpr std::string_view kRegionMeanCsvHeader = "year,month,mean,cells";
void appendRegionMeanRows(std::string& out, const RegionMean& mean, std::string_view rowPrefix);
inline constexpr std::string_view kRegionStatsCsvHeader =
    "year,month,mean,area_le_m4,area_le_m3,area_le_m2,area_ge_2,area_ge_3,area_ge_4,valid_area,cells";
void appendRegionStatsRows(std::string& out, const RegionMean& mean, std::string_view rowPrefix);
