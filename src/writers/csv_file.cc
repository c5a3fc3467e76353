#include "writers/csv_file.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "grid/missing_value.h"
#include "text/buffered_writer.h"
#include "text/field_format.h"
#include "text/number_text.h"

namespace {

// A value's text as the time-series file prints it (f6.2) without its leading blanks: at most seven
// characters (a value below -99.99 held as hundredths), with room to copy it as one 8-byte word.
struct ValueText {
  char text[7];
  uint8_t length;
};

// The length of a value the time-series file's six characters cannot show (it prints ******): NaN,
// the infinities, and numbers below -99.99 or from 1000 on.
constexpr uint8_t kUnshown = 255;

// A value the time-series file cannot show, as the CSV gives it: with the same two decimals in as
// many characters as that takes, in its shortest exact form beyond 10^16; nothing for NaN and the
// infinities, which a column of numbers cannot hold. Returns the end of what was written.
constexpr size_t kWidestValue = 24;
char* placeWideValue(char* at, float value) {
  if (!std::isfinite(value)) return at;
  char field[kWidestValue];
  formatRealGeneral(field, value, static_cast<int>(kWidestValue), 2);
  if (field[0] == '*') return std::to_chars(at, at + kWidestValue, value).ptr;
  size_t first = 0;
  while (field[first] == ' ') ++first;
  std::memcpy(at, field + first, kWidestValue - first);
  return at + (kWidestValue - first);
}

ValueText valueText(float value) {
  ValueText out{};
  if (value == MISSING_VALUE) return out;  // a missing month: an empty field
  char field[6];
  formatReal(field, value, 6, 2);
  if (field[0] == '*' || !std::isfinite(value)) {
    out.length = kUnshown;
    return out;
  }
  int first = 0;
  while (first < 5 && field[first] == ' ') ++first;
  out.length = static_cast<uint8_t>(6 - first);
  std::memcpy(out.text, field + first, out.length);
  return out;
}

// Every hundredths value's text, indexed by its 16 bits: the common case is one look-up per row. The
// values below -99.99 that hundredths can hold take seven characters, and only they do.
struct ValueTable {
  std::array<ValueText, 65536> texts;
};

ValueTable makeValueTable() {
  ValueTable table;
  for (uint32_t bits = 0; bits < 65536; ++bits) {
    const float value = fromHundredths(static_cast<int16_t>(static_cast<uint16_t>(bits)));
    ValueText& text = table.texts[bits];
    text = valueText(value);
    if (text.length == kUnshown) {
      char wide[kWidestValue];
      text.length = static_cast<uint8_t>(placeWideValue(wide, value) - wide);
      std::memcpy(text.text, wide, text.length);
    }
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

// The longest row: "-179.750,-89.750," (17), a year of up to 11 characters and its comma, "12,", the
// widest value, the line feed; and eight bytes of slack for the fixed-size copies. A row of the run's
// table starts with its region's name and a comma as well.
constexpr size_t kMaxRow = 17 + 12 + 3 + kWidestValue + 1;

// Writes the cell's rows, each after `prefix`; returns how many of its values the time-series file
// cannot show. Each row copies the head of its row whole, `Room` bytes: a fixed size copies fastest,
// and the head of a row without a prefix fits 32.
template <size_t Room>
int64_t writeCell(BufferedWriter& file, const RegionData& region, const RegionCell& cell, std::string_view prefix) {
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
  int64_t unshown = 0;
  for (int32_t slot = 0; slot < region.yearCount; ++slot) {
    const auto [yearEnd, ignored] = std::to_chars(head + cellHeadLength, head + Room, region.yrmin + slot);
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
      if (!region.hundredths) {
        // Values of a netCDF file keep their precision: the shortest text that reads back as the value.
        const float v = series.values[(january + month) * series.stride];
        if (!std::isfinite(v)) {
          ++unshown;
        } else if (v != MISSING_VALUE) {
          at = std::to_chars(at, at + kWidestValue, v).ptr;
        }
        *at++ = '\n';
        continue;
      }
      int16_t h;
      if (series.hundredths != nullptr) {
        h = series.hundredths[(january + month) * series.stride];
      } else {
        // Values held as floats are nearly all hundredths still (one odd value anywhere turns the
        // whole block into floats): those take the table too.
        const float v = series.values[(january + month) * series.stride];
        h = toHundredths(v);
        if (h == kNotHundredths) {
          const ValueText value = valueText(v);
          if (value.length == kUnshown) {
            at = placeWideValue(at, v);
            ++unshown;
          } else {
            std::memcpy(at, &value, sizeof value);
            at += value.length;
          }
          *at++ = '\n';
          continue;
        }
      }
      const ValueText& value = table.texts[static_cast<uint16_t>(h)];
      std::memcpy(at, &value, sizeof value);
      at += value.length;
      unshown += value.length == 7 ? 1 : 0;
      *at++ = '\n';
    }
    commit(file, static_cast<size_t>(at - start));
  }
  return unshown;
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

bool writeRegionCsv(const RegionData& region, const std::string& path, std::string& error, UnshownValues* unshown) {
  BufferedWriter file;
  if (createWriter(file, path)) {
    append(file, "lon,lat,year,month,value\n");
    for (const RegionCell& cell : region.cells) {
      if (!keptCell(cell)) continue;
      const int64_t count = writeCell<32>(file, region, cell, {});
      if (count > 0 && unshown != nullptr) {
        unshown->count += count;
        unshown->cells.push_back(&cell);
      }
    }
  }
  if (closeWriter(file)) return true;
  error = writerError(file);
  return false;
}

std::string unshownValuesWarning(const RegionData& region, const UnshownValues& unshown) {
  constexpr size_t kListed = 10;
  std::string cells;
  for (size_t i = 0; i < unshown.cells.size() && i < kListed; ++i) {
    char place[64];
    std::snprintf(place, sizeof place, "%s%.3f %.3f", i > 0 ? ", " : "", unshown.cells[i]->lon, unshown.cells[i]->lat);
    cells += place;
  }
  if (unshown.cells.size() > kListed) cells += " and " + std::to_string(unshown.cells.size() - kListed) + " more";
  return "region " + region.name + ": " + std::to_string(unshown.count) + " value(s) in " +
         std::to_string(unshown.cells.size()) +
         " cell(s) do not fit the .TSF's six characters (it shows ******): " + region.name +
         ".csv gives them as numbers, and leaves NaN and INF empty; cells (lon lat): " + cells;
}

void writeRegionCellsRows(BufferedWriter& file, const RegionData& region, std::string_view rowPrefix) {
  std::string row;
  for (const RegionCell& cell : region.cells) {
    if (cell.cover <= 0.0) continue;
    row.append(rowPrefix);
    char head[32];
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
}

bool writeRegionCellsCsv(const RegionData& region, const std::string& path, std::string& error) {
  BufferedWriter file;
  if (createWriter(file, path)) {
    append(file, kCellsCsvHeader);
    append(file, "\n");
    writeRegionCellsRows(file, region, {});
  }
  if (closeWriter(file)) return true;
  error = writerError(file);
  return false;
}
