// The shape of the data file: what every part of the program that lays out, reads or makes records
// agrees on.
#pragma once

#include <cstddef>
#include <cstdint>

// The grid: 720 columns west to east, 360 rows north to south; a record holds one row.
inline constexpr int kGridColumns = 720;
inline constexpr int kGridRows = 360;

// Characters of one value: 'sdd.dd'.
inline constexpr int kFieldWidth = 6;

// Records of a year: one per grid row and month, the months of a year one after the other.
inline constexpr int kMonthsPerYear = 12;

// Records of a year, and the characters of a record in the file's own shape (its line feed too).
inline constexpr int32_t kRecordsPerYear = kMonthsPerYear * kGridRows;
inline constexpr int64_t kRecordLength = int64_t{kGridColumns} * kFieldWidth + 1;

// The first year of the file; its last year is the one the dialog is told.
inline constexpr int32_t kFirstDataYear = 1901;

// The size of a huge page: blocks of a run's size are aligned to it and handed back in it.
inline constexpr size_t kHugePage = size_t{2} << 20;
