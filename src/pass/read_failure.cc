/*
 * Builds the message for each way the pass over the data file can end early, naming the record by
 * month, year and grid row, and naming the regions that needed the failing row or cell. A Done
 * outcome yields an empty string. Also words the warning about huge netCDF values that no
 * attribute declares missing.
 */
#include "pass/read_failure.h"

#include <cstdio>
#include <cstring>

#include "grid/data_file_layout.h"

namespace {

const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// Where record `record` (counting from 1) lies in the grid and the calendar.
std::string describeRecord(int64_t record) {
  // Records run month by month, kGridRows per month: record kGridRows + 1 has index kGridRows, so
  // month 1, which prints as February of kFirstDataYear, grid row 1.
  const int64_t index = record - 1;
  const int64_t month = index / kGridRows;
  return "record " + std::to_string(record) + " (" + kMonthNames[month % kMonthsPerYear] + " " +
         std::to_string(kFirstDataYear + month / kMonthsPerYear) + ", grid row " +
         std::to_string(index % kGridRows + 1) + ")";
}

std::string regionsAt(const std::vector<Region>& regions, int32_t row, int32_t column) {
  std::string names;
  for (const Region& region : regions) {
    if (!regionReads(region, row, column)) continue;
    names += names.empty() ? "" : ", ";
    names += region.name;
  }
  return names.empty() ? "no region" : names;
}

}  // namespace

std::string describeReadFailure(const ReadOutcome& outcome, const std::string& dataPath,
                                const std::vector<Region>& regions, int64_t recordLimit) {
  switch (outcome.kind) {
    case ReadOutcome::Kind::EndPassingOver:
      return "the data file " + dataPath + " ends at " + describeRecord(outcome.record) +
             ", before the span does (a complete file has 4320 records a year from 1901 to 2016)";
    case ReadOutcome::Kind::EndInBoxRow:
      // Column 0 asks for the regions that read any cell of the row.
      return "the data file " + dataPath + " ends at " + describeRecord(outcome.record) + ", which region(s) " +
             regionsAt(regions, outcome.row, 0) + " need";
    case ReadOutcome::Kind::BadField: {
      // Fields are kFieldWidth characters each: grid column 3 spans characters 2 * kFieldWidth + 1
      // to 3 * kFieldWidth.
      const int32_t first = (outcome.column - 1) * kFieldWidth + 1;
      return "the data file " + dataPath + " does not read: " + describeRecord(outcome.record) + ", column " +
             std::to_string(first) + "-" + std::to_string(first + kFieldWidth - 1) + " (grid column " +
             std::to_string(outcome.column) + ") is not a number; it belongs to region(s) " +
             regionsAt(regions, outcome.row, outcome.column);
    }
    case ReadOutcome::Kind::ReadFailed:
      return "cannot read the data file " + dataPath + ": " + std::strerror(outcome.errorNumber);
    case ReadOutcome::Kind::RecordTooLong:
      return dataPath + " is not a data file of this kind: its " + describeRecord(outcome.record) +
             " goes on for more than " + std::to_string(recordLimit) +
             " characters without a line end, where a data file's records have 4321";
    // Done is no failure, so it, like any kind not listed, gives the empty string below.
    case ReadOutcome::Kind::Done:
      break;
  }
  return "";
}

std::string undeclaredHugeText(const CellReadResult& read, const std::string& dataPath) {
  char example[32];
  // The same %g text names the first value and is the value offered to the suggested --missing
  // option.
  std::snprintf(example, sizeof example, "%g", read.hugeExample);
  return std::to_string(read.undeclaredHuge) + " values of " + dataPath + " are 1e15 or more (the first " + example +
         "), and no attribute declares them missing; they are kept as values (--missing " + example +
         " declares them missing)";
}
