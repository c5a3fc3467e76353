// What every per-region writer of `gridsifter extract` sees of one region after the pass: its cells in
// the time-series file's order with their values, how they lie on the grid, and what the region says
// of itself in titles, outlines, attributes and the manifest. The writers never ask which kind of
// region it is: what differs between kinds is filled in here, by the region model.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "grid/cell_values.h"
#include "grid/data_file_layout.h"
#include "grid/grid.h"
#include "grid/grid_centres.h"
#include "grid/hundredths.h"
#include "polygon/shape.h"

// A cell of a region's frame; its centre is the grid's (see cellLongitude), kept once for the grid
// rather than in each of a whole globe's cells.
struct RegionCell {
  int32_t row = 0;          // grid row, from 1, north to south
  int32_t column = 0;       // grid column, from 1, west to east
  double cover = 1.0;       // the share of the cell's area inside the region; 0: the cell only fills the frame
  bool land = false;        // the cell has values (in the text file: January of the span's first year is not -99.99)
  bool inSegment2 = false;  // across the 180-degree meridian: the part west of it, listed as the dialog lists it
  CellSeries series{nullptr, nullptr, 0};  // land cells only: month k of the span at [k * stride]
};

// A cell of the region proper: it has values, and some of its area lies inside the region.
inline bool keptCell(const RegionCell& cell) { return cell.land && cell.cover > 0.0; }

// Outputs give longitudes in -180..180, also for a grid whose columns go on past 180 (the difference of
// whole turns is exact for every longitude of a grid).
inline double outputLongitude(double lon) { return lon > 180.0 ? lon - 360.0 : lon; }

// Month k (0-based) of the span of a land cell; -99.99 marks a missing month.
inline double seriesValue(const CellSeries& s, int64_t k) { return cellSeriesValue(s, k); }

// A number the region records of itself, under a name (a manifest member, a netCDF attribute).
struct NamedNumber {
  std::string name;
  double value = 0;
  bool single = false;  // held in single precision (a box's bounds as read): written in its shortest form
};

// The same for a text (the file a polygon came from).
struct NamedText {
  std::string name;
  std::string text;
};

// A point's cell, chosen from the cells within reach of it.
struct ChosenCell {
  int32_t row = 0;
  int32_t column = 0;
  double lon = 0;
  double lat = 0;
  double distanceKm = 0;
};

struct RegionData {
  std::string name;                    // as given: any text
  std::string fileStem;                // its files are fileStem + suffix
  std::string kind;                    // "box", "point", ...
  std::string place;                   // for titles: "box 50°N to 40°N, 10°W to 5°E"
  std::vector<NamedText> inputTexts;   // as the user gave it, for the manifest: texts first,
  std::vector<NamedNumber> input;      // then numbers
  std::vector<NamedText> netcdfTexts;  // the same for the global attributes of its netCDF file
  std::vector<NamedNumber> netcdfAttributes;
  std::string credit;  // whom the region's definition is owed to, for the manifest (empty: nobody)
  // A region resolved to one cell out of several candidates: which one (none when none had land). The
  // manifest then lists it, and the cell count of the pictures is the one cell alone.
  bool choosesCell = false;
  std::optional<ChosenCell> chosen;
  // Drawn on maps: the marker of a point, and the outline as lines (empty: the cells' outer edges),
  // each line's longitudes continuous round the globe from its first corner.
  std::optional<LonLat> marker;
  std::vector<std::vector<LonLat>> outline;
  double mapMargin = 0;       // degrees of map around the region's extent; 0: a share of the extent
  std::string emptyNote;      // said on the map of a region without any land cell
  std::string noLandWarning;  // the warning for a region without a land cell: "holds no land cell"
  // The share of its area outside the data's grid (see Region::outsideShare), and the warning that says
  // so when some of it lies inside ("region NAME: 75% of the box lies outside the data's grid; ...").
  double outsideShare = 0;
  std::string outsideWarning;
  // Added to the region's line on standard output: where a point's cell lies ("its cell is sea: moved
  // to the nearest land cell, 43.25°N 5.25°E, 77.0 km from the point"); empty for a box.
  std::string summaryNote;
  Grid grid;
  const GridCentres* centres = nullptr;  // the grid's centres and edges: its cells' coordinates and bounds
  // The values are the text file's hundredths: the CSV prints them with the .TSF's digits. Otherwise
  // (a netCDF file) it prints the shortest decimal that reads back as the same value (a float, or a
  // packed value as its unpacking in double precision gives it).
  bool hundredths = true;
  int32_t yrmin = 0;  // the span: its first year and how many years
  int32_t yearCount = 0;
  int64_t cellsDefined = 0;
  // The frame: rows from north to south, and within each row segment 1 first (the region's columns,
  // or across the 180-degree meridian those from the grid's west edge eastwards), then segment 2
  // (across the meridian: the western part up to the grid's east edge). A point is one cell; a
  // region without any cell has none.
  bool crossesDateLine = false;
  int32_t rowCount = 0;
  int32_t colCount1 = 0;
  int32_t colCount2 = 0;
  std::vector<RegionCell> cells;  // rowCount * (colCount1 + colCount2), land and sea
};

// The centre of a region's cell as the data's axes give it, its longitude in -180..180.
inline double cellLongitude(const RegionData& region, const RegionCell& cell) {
  return outputLongitude(region.centres->lon[cell.column]);
}
inline double cellLatitude(const RegionData& region, const RegionCell& cell) { return region.centres->lat[cell.row]; }

// What a cell counts for in the region's means and shares of area: the area of its part inside the
// region, as its cover times the cosine of its centre's latitude (on a regular latitude-longitude
// grid a cell's area is proportional to that cosine).
inline double cellWeight(const RegionData& region, const RegionCell& cell) {
  return std::cos(cellLatitude(region, cell) * std::numbers::pi / 180.0) * cell.cover;
}

// The whole grid's land (1) and sea (0) from the data's first month, row-major: rows x columns of the
// grid, index (row - 1) * columns + (column - 1).
struct GridLandMask {
  std::vector<uint8_t> land;
};

// How a region's netCDF file holds its values, after the data file's variable: as floats with the fill
// value `fill`, or (`packed`) as the packed integers of the data file, of its netCDF type (an nc_type)
// with its scale_factor and add_offset (each of its own type) and its fill value as stored, so that
// every reader unpacks them as it unpacks the data file's.
struct NetcdfValueForm {
  float fill = -99.99f;
  bool packed = false;
  int type = 0;
  double packedFill = 0;
  bool hasScale = false, hasOffset = false;
  int scaleType = 0, offsetType = 0;
  double scale = 1, offset = 0;
};

// What the files of a run say about where they came from.
struct RunInfo {
  std::string version;      // "1.1.0"
  std::string commandLine;  // as typed, arguments joined by blanks
  std::string dataFile;     // as given, and for a netCDF file what was read of it and how
  int64_t dataFileSize = 0;
  std::string createdUtc;  // ISO 8601, e.g. "2026-12-17T05:30:00Z"
  // The variable the values are of, as the netCDF files name and describe it (by default, the text
  // data file's).
  std::string variable = kDataVariable;
  std::string longName = kDataLongName;
  std::string units = kDataUnits;
  std::string title = kDataTitle;
  // The time axis of the netCDF files: its units and calendar, and the time and bounds (two a month) of
  // every month of the span in those units; none: the middle of each month in days since 1901-01-01 of
  // the standard calendar, as for the text file.
  std::string timeUnits{}, calendar{};
  std::vector<double> times{}, timeBounds{};
  NetcdfValueForm valueForm{};
};
