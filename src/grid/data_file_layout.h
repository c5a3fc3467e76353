// The shape of the fixed-width text data file: what every part of the program that lays out, reads or
// makes its records agrees on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "grid/grid.h"

// The file's grid: 720 columns west to east from -179.75, 360 rows north to south from 89.75, every
// 0.5 degrees; a record holds one row.
inline constexpr int kGridColumns = 720;
inline constexpr int kGridRows = 360;
inline constexpr Grid kDataFileGrid{kGridColumns, kGridRows, -179.75, 0.5, 89.75, 0.5, true};

// Characters of one value: 'sdd.dd'.
inline constexpr int kFieldWidth = 6;

// Records of a year: one per grid row and month, the months of a year one after the other.
inline constexpr int kMonthsPerYear = 12;

// Records of a year, and the characters of a record in the file's own shape (its line feed too).
inline constexpr int32_t kRecordsPerYear = kMonthsPerYear * kGridRows;
inline constexpr int64_t kRecordLength = int64_t{kGridColumns} * kFieldWidth + 1;

// The file's name, under which the program looks for it.
inline constexpr const char* kDefaultDataFileName = "scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new";

// What its values are, as netCDF files name and describe them.
inline constexpr const char* kDataVariable = "scpdsi";
inline constexpr const char* kDataLongName = "self-calibrating Palmer Drought Severity Index";
inline constexpr const char* kDataUnits = "1";
inline constexpr const char* kDataTitle = "Self-calibrating Palmer Drought Severity Index";

// The years the file holds: from its first record on, 4320 records a year.
inline constexpr int32_t kFirstDataYear = 1901;
inline constexpr int32_t kLastDataYear = 2016;

// The size of a huge page: blocks of a run's size are aligned to it and handed back in it.
inline constexpr size_t kHugePage = size_t{2} << 20;
