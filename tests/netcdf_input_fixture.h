// What the netCDF reader's tests share: small netCDF files described in a few lines, the sample files of
// both generators, and an engine store that records how it is used.
#pragma once

#include <netcdf.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "netcdf/cell_reader.h"

// An attribute: text, or numbers of `type`.
struct SmallAttribute {
  std::string name;
  std::string text;
  nc_type type = NC_NAT;
  std::vector<double> numbers;
};
struct SmallVariable {
  std::string name;
  nc_type type = NC_FLOAT;
  std::vector<std::string> dims;
  std::vector<SmallAttribute> attributes;
  std::vector<double> values;  // all of them, in the file's order; none: left unwritten
  std::vector<size_t> chunks;  // netCDF-4 only; empty: the library's choice
  int deflate = 0;
};
struct SmallFile {
  int format = NC_NETCDF4;  // nc_create mode
  std::vector<std::pair<std::string, size_t>> dims;
  std::vector<SmallVariable> vars;
};
// Writes `file` to `path`; false with a message on the first failing library call.
bool writeSmallFile(const std::string& path, const SmallFile& file, std::string& error);

SmallAttribute text(const std::string& name, const std::string& value);
SmallAttribute number(const std::string& name, nc_type type, std::vector<double> values);

// A file with a (time, lat, lon) variable "v" of `type` on the given axes (coordinates with units
// only, time in "days since 1900-01-01" unless `timeUnits` says otherwise); value of cell (k, i, j)
// `k * 10000 + i * 100 + j` unless `values` are given.
SmallFile gridFile(const std::vector<double>& lats, const std::vector<double>& lons, const std::vector<double>& times,
                   nc_type type = NC_FLOAT, const std::string& timeUnits = "days since 1900-01-01");
// Mid-month days since 1900-01-01 of `count` months from January 1901.
std::vector<double> monthlyDays(int count);
std::vector<double> evenAxis(double first, double step, int count);

// The netCDF sample file of `layout` and `years` years, seed 1, made once per test program (the text
// sample beside it is sharedSampleFile of support/extract_files.h); "" when the generator fails.
std::string sampleNetcdfFile(const std::string& layout, int years);
// Hundredths in field (year, month, row, column) of a text data file's contents (rows and columns
// 1-based, from north and from -180).
int textHundredths(const std::string& text, int year, int month, int row, int column);

// A store as the engine keeps one: a series per cell, made on first use and filled with -99.99.
struct TestStore {
  int64_t months = 0;
  std::map<int64_t, std::vector<float>> series;
  std::map<int64_t, int> calls;  // seriesOf calls per cell
};
NcSeriesStore storeOf(TestStore& store);
// The value the store holds for month k of a cell: -99.99 when it was never stored.
float storedValue(const TestStore& store, int64_t cell, int64_t k);

// A stored value as a number: packed integers (held as stored) unpacked as the writers unpack them,
// rounded to single precision; the missing marker as it is.
float unpackedValue(const NcSource& source, float stored);

// A request of whole rows first..last, each with the given ranges.
std::vector<NcRowRequest> rowsRequest(int32_t first, int32_t last, const std::vector<NcColumnRange>& ranges);

// A folder of this test program (makeTempFolder), removed when it ends.
std::string inputTestFolder();
