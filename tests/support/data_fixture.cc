#include "support/data_fixture.h"

#include "text/field_format.h"

std::string makeDataText(int years, const std::function<std::string(int year, int month, int row)>& record) {
  std::string text;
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
  for (int c = 1; c <= columns; ++c) formatReal(text.data() + (c - 1) * 6, value(c), 6, 2);
  return text;
}
