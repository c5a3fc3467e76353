// What every per-region writer of `gridsifter extract` sees of one region: its cells in the
// time-series file's order, where each lies, whether it is land, and its monthly values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "grid/cell_values.h"
#include "grid/hundredths.h"

struct RegionCell {
  int32_t row = 0;     // grid row, 1..360 north to south
  int32_t column = 0;  // grid column, 1..720 west to east from -179.75
  float lon = 0.0f;    // the cell centre, as the time-series file prints it (-179.75 .. 179.75)
  float lat = 0.0f;
  bool land = false;   // January of the span's first year is not -99.99 (a NaN there counts as land)
  CellSeries series{nullptr, nullptr, 0};  // land cells only: month k of the span at [k * stride]
};

// Month k (0-based) of the span of a land cell; -99.99 marks a missing month.
inline float seriesValue(const CellSeries& s, int64_t k) {
  return s.hundredths != nullptr ? fromHundredths(s.hundredths[k * s.stride]) : s.values[k * s.stride];
}

struct RegionData {
  std::string name;
  bool isPoint = false;
  // As the user gave them: a box's bounds, or a point's coordinates.
  double north = 0, south = 0, east = 0, west = 0;
  double pointLat = 0, pointLon = 0;
  double distanceKm = 0;  // a point: from the point to the chosen cell's centre
  bool crossesDateLine = false;
  int32_t firstYear = 0;
  int32_t yearCount = 0;
  // The cells, row by row from north to south; within a row segment 1 first (the box's columns, or
  // across the 180-degree meridian those from -179.75 eastwards), then segment 2 (across the
  // meridian: the western part up to 179.75). A point is one cell; a region without any cell has none.
  int32_t rowCount = 0;
  int32_t columnCount1 = 0;
  int32_t columnCount2 = 0;
  std::vector<RegionCell> cells;  // rowCount * (columnCount1 + columnCount2), land and sea
};

// The whole grid's land (1) and sea (0) from the data file's first month, row-major, 360 rows of
// 720 columns; index (row - 1) * 720 + (column - 1).
struct GridLandMask {
  std::vector<uint8_t> land;
};

// What the files of a run say about where they came from.
struct RunInfo {
  std::string version;      // "1.1.0"
  std::string commandLine;  // as typed, arguments joined by blanks
  std::string dataFile;     // as given
  int64_t dataFileSize = 0;
  std::string createdUtc;   // ISO 8601, e.g. "2026-12-17T05:30:00Z"
};
