#include "extract/csv_file.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "grid/missing_value.h"
#include "text/buffered_writer.h"
#include "text/field_format.h"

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

// "1," .. "12," in four bytes each.
constexpr char kMonthTexts[12][4] = {"1,", "2,", "3,", "4,", "5,", "6,", "7,", "8,", "9,", "10,", "11,", "12,"};

// The longest row: "-179.750,-89.750," (17), a year of up to 11 characters and its comma, "12,", a
// value of up to 16 (a float's shortest form), the line feed; and eight bytes of slack for the
// fixed-size copies. A row of the run's table starts with its region's name and a comma as well.
constexpr size_t kMaxRow = 17 + 12 + 3 + 16 + 1;

// Each row copies the head of its row whole, `Room` bytes: a fixed size copies fastest, and the head
// of a row without a prefix fits 32.
template <size_t Room>
void writeCell(BufferedWriter& file, const RegionData& region, const RegionCell& cell, std::string_view prefix) {
  // "lon,lat," once per cell, and "lon,lat,year," once per year: each row then copies it whole.
  char head[Room + 16] = {};
  if (!prefix.empty()) std::memcpy(head, prefix.data(), prefix.size());  // an empty view may hold no pointer
  size_t place = prefix.size();
  place += placeCoordinate(head + place, cell.lon);
  head[place++] = ',';
  place += placeCoordinate(head + place, cell.lat);
  head[place++] = ',';
  const size_t cellHeadLength = place;
  const size_t yearRoom = 12 * (kMaxRow + prefix.size()) + Room;

  const ValueTable& table = valueTable();
  const CellSeries& series = cell.series;
  for (int32_t slot = 0; slot < region.yearCount; ++slot) {
    const auto [yearEnd, ignored] = std::to_chars(head + cellHeadLength, head + Room, region.firstYear + slot);
    (void)ignored;
    *yearEnd = ',';
    const size_t headLength = static_cast<size_t>(yearEnd + 1 - head);

    char* const start = reserve(file, yearRoom);
    char* at = start;
    const int64_t january = static_cast<int64_t>(slot) * 12;
    for (int month = 0; month < 12; ++month) {
      std::memcpy(at, head, Room);
      at += headLength;
      std::memcpy(at, kMonthTexts[month], 4);
      at += month < 9 ? 2 : 3;
      ValueText value;
      if (!region.hundredths) {
        // Values of a netCDF file keep their precision: the shortest text that reads back as the value.
        const float v = series.values[(january + month) * series.stride];
        if (v != MISSING_VALUE) at = std::to_chars(at, at + 16, v).ptr;
        *at++ = '\n';
        continue;
      }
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

void writeRegionCsvRows(BufferedWriter& file, const RegionData& region, std::string_view rowPrefix) {
  for (const RegionCell& cell : region.cells) {
    if (!keptCell(cell)) continue;
    if (rowPrefix.empty()) {
      writeCell<32>(file, region, cell, rowPrefix);
    } else {
      writeCell<kMaxCsvRowPrefix + 32>(file, region, cell, rowPrefix);
    }
  }
}

bool writeRegionCsv(const RegionData& region, const std::string& path, std::string& error) {
  BufferedWriter file;
  if (createWriter(file, path)) {
    append(file, "lon,lat,year,month,value\n");
    writeRegionCsvRows(file, region, {});
  }
  if (closeWriter(file)) return true;
  error = writerError(file);
  return false;
}
