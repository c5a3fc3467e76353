/*
 * Answers each cell question from whichever form the source filled: the month block when
 * cellValues is set, otherwise the series store, both indexed by the layout's valueIndex.
 */
#include "source/pass_values.h"

#include "grid/missing_value.h"

bool hasValues(const PassValues& values, int32_t row, int32_t column) {
  const int64_t at = valueIndex(*values.layout, row, column);
  // A negative index means the layout keeps no value for this cell.
  if (at < 0) return false;
  if (values.cellValues != nullptr) return values.cellValues->firstMonth[at] != MISSING_VALUE;
  return values.seriesStore->series[static_cast<size_t>(at)] != nullptr;
}

CellSeries seriesOfCell(const PassValues& values, int32_t row, int32_t column) {
  const int64_t at = valueIndex(*values.layout, row, column);
  if (values.cellValues != nullptr) return seriesAt(*values.cellValues, at);
  return storedSeries(*values.seriesStore, at);
}

bool valuesInFile(const PassValues& values) { return values.cellValues != nullptr && values.cellValues->spilled; }
