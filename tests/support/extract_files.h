// Data files for the tests that run `gridsifter extract`, and reading its time-series files back.
#pragma once

#include <functional>
#include <string>

// Writes a sample data file of `years` years at `path` with the program's own generator; false when
// the generator fails.
bool makeSampleFile(const std::string& path, int years);

// A sample data file of `years` years made once per test program (in a folder of makeTempFolder)
// and shared by its tests, which must not change it; "" when the generator fails.
std::string sharedSampleFile(int years);

// Turns the field of (year slot from 0, month 1..12, row, column) of a complete sample file into
// "-99.99", a missing month as the real file has them.
void markMonthMissing(const std::string& path, int yearSlot, int month, int row, int column);

// Calls `value` for every value of a time-series file: the cell's centre from its header line, the
// year, the month (1..12) and the six characters the value is printed in.
void forEachTimeSeriesValue(
    const std::string& text,
    const std::function<void(double lon, double lat, int year, int month, const std::string& field)>& value);
