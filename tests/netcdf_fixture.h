// Synthetic regions for the netCDF writer's tests: a made-up land pattern over the whole grid and a
// made-up value for every cell and month, so that a box cut from the globe carries exactly the globe's
// series for its cells.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "regions/region_data.h"

struct Box {
  int32_t rowFirst;  // grid rows and columns, 1-based
  int32_t rowCount;
  int32_t colFirst1;
  int32_t colCount1;
  int32_t colFirst2 = 0;  // segment 2, across the 180-degree meridian
  int32_t colCount2 = 0;
};

// A region and the values its cells point into (month-major over its land cells, as the extraction
// holds them). Moving it keeps the pointers valid.
struct SyntheticRegion {
  RegionData region;
  std::unique_ptr<std::vector<int16_t>> hundredths;
  std::unique_ptr<std::vector<float>> values;
};

// Land and values of the made-up grid; the value of a land cell is -99.99 now and then.
bool syntheticLand(int32_t row, int32_t column);
float syntheticValue(int32_t row, int32_t column, int32_t year, int32_t month);

// `box` over `firstYear` and `yearCount` years. With `asFloats` the values are held as floats (and
// a few of them are NaN or not whole hundredths), otherwise as hundredths.
SyntheticRegion makeRegion(const std::string& name, const Box& box, int32_t firstYear, int32_t yearCount,
                           bool asFloats = false);

// Every value of variable scpdsi in the file, in the file's order; empty with `error` set on failure.
std::vector<float> readValues(const std::string& path, std::string& error);
// A one-dimensional double variable.
std::vector<double> readDoubles(const std::string& path, const char* name);

// The value the file must hold for cell `index` of `region` in month k: the cell's own value, the fill
// value for sea.
float expectedValue(const RegionData& region, size_t index, int64_t k);

// A run description with nothing in it that changes from run to run.
RunInfo fixedRunInfo();
