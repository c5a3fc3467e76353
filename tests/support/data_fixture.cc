/*
 * Builds data-file text for tests. makeDataText emits one line per (year, month, row) and lets a
 * callback fill each one. The other functions supply those callbacks and field values, or edit
 * finished text by record index.
 */
#include "support/data_fixture.h"

#include <cmath>

#include "grid/missing_value.h"
#include "text/field_format.h"

std::string makeDataText(int years, const std::function<std::string(int year, int month, int row)>& record) {
  std::string text;
  // Two years give 2 × 12 × 360 = 8640 lines, each ended by a newline even when empty.
  for (int year = 1901; year < 1901 + years; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int row = 1; row <= 360; ++row) {
        text += record(year, month, row);
        text += '\n';
      }
    }
  }
  return text;
}

std::string fieldsRecord(int columns, const std::function<float(int column)>& value) {
  std::string text(static_cast<size_t>(columns) * 6, ' ');
  // Column c fills characters (c−1)·6 to c·6−1; 720 columns give 4320 characters.
  for (int c = 1; c <= columns; ++c) formatReal(text.data() + (c - 1) * 6, value(c), 6, 2);
  return text;
}

std::string rowsData(int years, const std::vector<int>& rows, const FieldValue& value) {
  return makeDataText(years, [&](int year, int month, int row) {
    for (const int r : rows) {
      if (r == row) return fieldsRecord(720, [&](int column) { return value(year, month, row, column); });
    }
    return std::string();
  });
}

std::string boxRowsAmidBadFields(int years, int rowFirst, int rowLast, const FieldValue& value) {
  return makeDataText(years, [&](int year, int month, int row) -> std::string {
    // For rowFirst = 1 there is no row 0, so only the southern neighbour gets bad fields.
    if (row == rowFirst - 1 || row == rowLast + 1) {
      std::string bad;
      for (int c = 0; c < 720; ++c) bad += kBadField;
      return bad;
    }
    if (row < rowFirst || row > rowLast) return "";
    return fieldsRecord(720, [&](int column) { return value(year, month, row, column); });
  });
}

float patternValue(int firstYear, int year, int month, int row, int column) {
  if (year == firstYear && month == 1) {
    // For example, row 1 column 2 is sea, since 3 % 3 == 0.
    if ((row + column) % 3 == 0) return MISSING_VALUE;
    // This only applies to cells not already sea. Row 1 column 9 gives 10 % 3 = 1, so it becomes
    // NaN.
    if (row % 2 == 1 && column % 7 == 2) return std::nanf("");
  }
  // Year 1902, month 3, row 25, column 13 gives 27 + 0.5 + 0.03 = 27.53.
  return static_cast<float>((year - 1900) * 12 + month) + 0.1f * static_cast<float>(row % 10) +
         0.01f * static_cast<float>(column % 10);
}

float plainValue(int, int month, int row, int column) {
  // Month 4, row 150, column 10 gives 4 + 0.01·(50 + 3) = 4.53.
  return static_cast<float>(month) + 0.01f * static_cast<float>(row % 100 + column % 7);
}

size_t recordStart(const std::string& data, int n) {
  size_t at = 0;
  // Each step moves just past the next newline; n = 0 gives 0.
  for (int k = 0; k < n; ++k) at = data.find('\n', at) + 1;
  return at;
}

std::string withBadField(std::string data, int n, int column) {
  data.replace(recordStart(data, n) + static_cast<size_t>(column - 1) * 6, 6, kBadField);
  return data;
}
