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

// "1," .. "12," in four bytes each, and their lengths.
constexpr char kMonthTexts[12][4] = {"1,", "2,", "3,", "4,", "5,", "6,", "7,", "8,", "9,", "10,", "11,", "12,"};

// A row after its head ("lon,lat,year,"): "12,", the widest value, the line feed.
constexpr size_t kMaxRowTail = 3 + kWidestValue + 1;

// Writes the cell's rows, each after `head` ("PREFIX" "lon,lat,", `headLength` characters); returns how
// many of its values the time-series file cannot show (counted when `count`). Each row copies the head of
// its row whole, `Room` bytes: a fixed size copies fastest, and the head of a row of the usual grids
// without a prefix fits 32.
template <size_t Room>
int64_t writeCell(BufferedWriter& file, const RegionData& region, const RegionCell& cell, const char* cellHead,
                  size_t cellHeadLength, bool count) {
  // "lon,lat,year," once per year: each row then copies it whole.
  char head[Room + 16] = {};
  std::memcpy(head, cellHead, cellHeadLength);
  const size_t yearRoom = 12 * (cellHeadLength + 12 + kMaxRowTail) + Room;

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
        // Values of a netCDF file keep their precision: the shortest text that reads back as the value
        // (a packed value as its unpacking in double precision gives it).
        const int64_t k = january + month;
        if (series.packing != nullptr) {
          const double v = cellSeriesValue(series, k);
          if (count && !tsfShowsNumber(v)) ++unshown;
          if (v != MISSING_VALUE) at = std::to_chars(at, at + kWidestValue, v).ptr;
        } else {
          const float v = series.values[k * series.stride];
          if (count && !tsfShowsNumber(v)) ++unshown;
          if (std::isfinite(v) && v != MISSING_VALUE) at = std::to_chars(at, at + kWidestValue, v).ptr;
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
  return count ? unshown : 0;
}

// The cell's rows after `prefix`, through the writer whose room fits the head of its rows.
int64_t writeCellRows(BufferedWriter& file, const RegionData& region, const RegionCell& cell, std::string_view prefix,
                      bool count) {
  char head[kMaxCsvRowPrefix + 2 * kMaxCoordinateText + 2];
  if (!prefix.empty()) std::memcpy(head, prefix.data(), prefix.size());  // an empty view may hold no pointer
  char* at = placeCoordinateText(head + prefix.size(), cellLongitude(region, cell));
  *at++ = ',';
  at = placeCoordinateText(at, cellLatitude(region, cell));
  *at++ = ',';
  const size_t length = static_cast<size_t>(at - head);
  // The head, a year of up to 11 characters and its comma.
  if (length + 12 <= 32) return writeCell<32>(file, region, cell, head, length, count);
  if (length + 12 <= 128) return writeCell<128>(file, region, cell, head, length, count);
  return writeCell<kMaxCsvRowPrefix + 128>(file, region, cell, head, length, count);
}

}  // namespace

char* placeCoordinateText(char* at, double value) {
  if (value == 0) value = 0;  // no "-0.000"
  char* const end = std::to_chars(at, at + kMaxCoordinateText, value, std::chars_format::fixed, 3).ptr;
  double back = 0;
  std::from_chars(at, end, back);
  if (back == value) return end;
  return std::to_chars(at, at + kMaxCoordinateText, value, std::chars_format::fixed).ptr;
}

void writeRegionCsvRows(BufferedWriter& file, const RegionData& region, std::string_view rowPrefix) {
  for (const RegionCell& cell : region.cells) {
    if (keptCell(cell)) writeCellRows(file, region, cell, rowPrefix, false);
  }
}

bool writeRegionCsv(const RegionData& region, const std::string& path, std::string& error, UnshownValues* unshown) {
  BufferedWriter file;
  const bool count = unshown != nullptr && !unshown->counted;
  if (createWriter(file, path)) {
    append(file, "lon,lat,year,month,value\n");
    for (const RegionCell& cell : region.cells) {
      if (!keptCell(cell)) continue;
      const int64_t values = writeCellRows(file, region, cell, {}, count);
      if (values > 0) {
        unshown->count += values;
        unshown->cells.push_back(&cell);
      }
    }
    if (count) unshown->counted = true;
  }
  if (closeWriter(file)) return true;
  error = writerError(file);
  return false;
}

void writeRegionCellsRows(BufferedWriter& file, const RegionData& region, std::string_view rowPrefix) {
  std::string row;
  for (const RegionCell& cell : region.cells) {
    if (cell.cover <= 0.0) continue;
    row.append(rowPrefix);
    char head[2 * kMaxCoordinateText + 2];
    char* at = placeCoordinateText(head, cellLongitude(region, cell));
    *at++ = ',';
    at = placeCoordinateText(at, cellLatitude(region, cell));
    *at++ = ',';
    row.append(head, static_cast<size_t>(at - head));
    appendShortest(row, cell.cover);
    row.push_back(',');
    appendShortest(row, cellWeight(region, cell));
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
