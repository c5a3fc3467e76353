// Small data files for tests, in the data file's layout: 4320 records a year from 1901, within a
// year 12 months of 360 rows from north to south.
#pragma once

#include <functional>
#include <string>

// The text of a data file of `years` years; record (year, month, row) is made by `record`.
// Records may be shorter than 720 fields: fields a record lacks read as 0.0, and rows outside a
// test's box are never looked at, so empty records keep fixtures small.
std::string makeDataText(int years, const std::function<std::string(int year, int month, int row)>& record);

// One record of `columns` six-character fields, column c holding value(c) as f6.2.
std::string fieldsRecord(int columns, const std::function<float(int column)>& value);
