// Small data files for tests, in the data file's layout: 4320 records a year from 1901, within a
// year 12 months of 360 rows from north to south.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The text of a data file of `years` years; record (year, month, row) is made by `record`.
// Records may be shorter than 720 fields: fields a record lacks read as 0.0, and rows outside a
// test's box are never looked at, so empty records keep fixtures small.
std::string makeDataText(int years, const std::function<std::string(int year, int month, int row)>& record);

// One record of `columns` six-character fields, column c holding value(c) as f6.2.
std::string fieldsRecord(int columns, const std::function<float(int column)>& value);

// The value of every field: year, month 1..12, grid row and column.
using FieldValue = std::function<float(int year, int month, int row, int column)>;

// A data file of `years` years whose records of `rows` hold 720 fields made by `value`; all other
// records are empty, since the reader passes over them.
std::string rowsData(int years, const std::vector<int>& rows, const FieldValue& value);

// Rows rowFirst..rowLast are written in full; the rows just north and south of them hold nothing
// but bad fields, which a correct reader never looks at; all other rows are empty.
std::string boxRowsAmidBadFields(int years, int rowFirst, int rowLast, const FieldValue& value);

// A distinct value for every cell of every month; the first January of the span (from `firstYear`)
// marks every third cell as sea, and one cell holds NaN there, which counts as land.
float patternValue(int firstYear, int year, int month, int row, int column);

// A plain land value for every cell of every month.
float plainValue(int year, int month, int row, int column);

// A field no reader converts.
inline constexpr const char* kBadField = " 12a.4";

// Where record `n` (counting from 0) starts.
size_t recordStart(const std::string& data, int n);

// `data` with kBadField in column `column` of record `n` (counting from 0).
std::string withBadField(std::string data, int n, int column);
