#include "extract/csv_file.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "grid/missing_value.h"
#include "text/buffered_writer.h"
#include "text/field_format.h"
#include "text/number_text.h"

namespace {

// A value's text as the time-series file prints it (f6.2) without its leading blanks: at most six
// characters, with room to copy it as one 8-byte word.
struct ValueText {
  char text[7];
  uint8_t length;
};

ValueText valueText(float value) {
  ValueText out{};
  if (value == MISSING_VALUE) return out;  // a missing month: an empty field
  char field[6];
  formatReal(field, value, 6, 2);
  int first = 0;
  while (first < 5 && field[first] == ' ') ++first;
  out.length = static_cast<uint8_t>(6 - first);
  std::memcpy(out.text, field + first, out.length);
  return out;
}

// Every hundredths value's text, indexed by its 16 bits: the common case is one look-up per row.
struct ValueTable {
  std::array<ValueText, 65536> texts;
};

ValueTable makeValueTable() {
  ValueTable table;
  for (uint32_t bits = 0; bits < 65536; ++bits) {
    table.texts[bits] = valueText(fromHundredths(static_cast<int16_t>(static_cast<uint16_t>(bits))));
  }
  return table;
}

const ValueTable& valueTable() {
  static const ValueTable table = makeValueTable();
  return table;
}

// A coordinate as the time-series file's header line prints it (f9.3), without its leading blanks.
size_t placeCoordinate(char* at, float value) {
  char field[9];
  formatReal(field, value, 9, 3);
  int first = 0;
  while (first < 8 && field[first] == ' ') ++first;
  std::memcpy(at, field + first, static_cast<size_t>(9 - first));
  return static_cast<size_t>(9 - first);
}

// "1," .. "12," in four bytes each, and their lengths.
constexpr char kMonthTexts[12][4] = {"1,", "2,", "3,", "4,", "5,", "6,", "7,", "8,", "9,", "10,", "11,", "12,"};

// The longest row: "-179.750,-89.750," (17), a year of up to 11 characters and its comma, "12,", a
// value of six, the line feed; and eight bytes of slack for the fixed-size copies.
constexpr size_t kHeadRoom = 32;
constexpr size_t kMaxRow = 17 + 12 + 3 + 6 + 1;
constexpr size_t kYearRoom = 12 * kMaxRow + 16;

void writeCell(BufferedWriter& file, const RegionData& region, const RegionCell& cell) {
  // "lon,lat," once per cell, and "lon,lat,year," once per year: each row then copies it whole.
  char head[kHeadRoom + 16] = {};
  size_t place = placeCoordinate(head, cell.lon);
  head[place++] = ',';
  place += placeCoordinate(head + place, cell.lat);
  head[place++] = ',';
  const size_t cellHeadLength = place;

  const ValueTable& table = valueTable();
  const CellSeries& series = cell.series;
  for (int32_t slot = 0; slot < region.yearCount; ++slot) {
    const auto [yearEnd, ignored] = std::to_chars(head + cellHeadLength, head + kHeadRoom, region.firstYear + slot);
    (void)ignored;
    *yearEnd = ',';
    const size_t headLength = static_cast<size_t>(yearEnd + 1 - head);

    char* const start = reserve(file, kYearRoom);
    char* at = start;
    const int64_t january = static_cast<int64_t>(slot) * 12;
    for (int month = 0; month < 12; ++month) {
      std::memcpy(at, head, kHeadRoom);
      at += headLength;
      std::memcpy(at, kMonthTexts[month], 4);
      at += month < 9 ? 2 : 3;
      ValueText value;
      if (series.hundredths != nullptr) {
        value = table.texts[static_cast<uint16_t>(series.hundredths[(january + month) * series.stride])];
      } else {
        // Values held as floats are nearly all hundredths still (one odd value anywhere turns the
        // whole block into floats): those take the table too.
        const float v = series.values[(january + month) * series.stride];
        const int16_t h = toHundredths(v);
        value = h != kNotHundredths ? table.texts[static_cast<uint16_t>(h)] : valueText(v);
      }
      std::memcpy(at, &value, sizeof value);
      at += value.length;
      *at++ = '\n';
    }
    commit(file, static_cast<size_t>(at - start));
  }
}

}  // namespace

bool writeRegionCsv(const RegionData& region, const std::string& path, std::string& error) {
  BufferedWriter file;
  if (createWriter(file, path)) {
    append(file, "lon,lat,year,month,value\n");
    for (const RegionCell& cell : region.cells) {
      if (keptCell(cell)) writeCell(file, region, cell);
    }
  }
  if (closeWriter(file)) return true;
  error = writerError(file);
  return false;
}

bool writeRegionCellsCsv(const RegionData& region, const std::string& path, std::string& error) {
  BufferedWriter file;
  if (createWriter(file, path)) {
    std::string row = "lon,lat,cover,weight\n";
    for (const RegionCell& cell : region.cells) {
      if (cell.cover <= 0.0) continue;
      char head[kHeadRoom];
      size_t place = placeCoordinate(head, cell.lon);
      head[place++] = ',';
      place += placeCoordinate(head + place, cell.lat);
      head[place++] = ',';
      row.append(head, place);
      appendShortest(row, cell.cover);
      row.push_back(',');
      appendShortest(row, cellWeight(cell));
      row.push_back('\n');
      append(file, row);
      row.clear();
    }
    append(file, row);
  }
  if (closeWriter(file)) return true;
  error = writerError(file);
  return false;
}
