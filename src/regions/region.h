// The regions of an extraction from what the user gave to what the writers see: a box, a point or
// a polygon, laid on the grid as the cells one pass reads for it, narrowed to the cells it keeps
// once the pass shows which have values, and described for the writers in RegionData. What differs
// between the kinds of region is decided here, in one place for each step; everything is said in
// the grid's rows and columns, whatever reads the data.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "grid/grid.h"
#include "grid/grid_centres.h"
#include "grid/selection_window.h"
#include "polygon/cell_covers.h"
#include "polygon/shape.h"
#include "regions/region_data.h"

enum class RegionKind : uint8_t { Box, Point, Polygon };

struct GridCell {
  int32_t row = 0;
  int32_t column = 0;
};

struct PointCandidate {
  GridCell cell;
  double distanceKm = 0;
};

// Where a polygon came from: a feature of a GeoJSON file, or one of the built-in AR6 regions.
struct PolygonSource {
  std::string file;       // the GeoJSON file as given; empty for an AR6 region
  int64_t feature = 0;    // the feature's place in the file, from 1
  std::string nameField;  // the property that named it
  std::string acronym;    // an AR6 region: "RAR"
  std::string fullName;   // and its name: "Russian-Arctic"
};

// A box's bounds as the command line or a regions file gives them, read in double precision.
struct BoxBounds {
  double latMax = 0;  // north
  double latMin = 0;  // south
  double lonMax = 0;  // east
  double lonMin = 0;  // west; above east, the box crosses the 180-degree meridian
};

struct Region {
  std::string name;      // as the user wrote it: any text
  std::string fileStem;  // the start of its files' names, made from the name (see cli/file_stems.h)
  RegionKind kind = RegionKind::Box;
  std::string origin;  // where it was given, for messages: "--box", "--point", "FILE:LINE", "FILE feature N"
  // As the user gave it.
  BoxBounds box;

  double pointLat = 0, pointLon = 0;  // a point
  Shape shape;                        // a polygon, checked
  PolygonSource source;

  // On the grid, before the pass. The frame is the stretch of rows and columns the region's files lay
  // out (a point's is its chosen cell, known after the first month).
  SelectionWindow frame;
  int32_t cellsDefined = 0;
  // The share of the region's area (in longitude-latitude degrees) that lies outside the data's grid: 0
  // on a grid round the globe, 1 for a region wholly outside a regional grid (a point: 0 or 1).
  double outsideShare = 0;
  // A point: the cell whose square holds it, then every cell within reach, nearest first.
  std::vector<PointCandidate> candidates;
  // A polygon: every cell it overlaps, rows north to south and columns west to east, with the share
  // of the cell inside it.
  std::vector<CellCover> covers;

  bool homeInside = false;  // a point: it lies in a cell of the grid

  // After the first month.
  bool hasCell = false;  // a point: a cell was chosen (the home cell, or the nearest land)
  // The data tells land by a cell's values over the span (netCDF), not by a sea marker in the first
  // month (the text file): a point's messages then speak of values in the span.
  bool landByValues = false;
  GridCell chosen;
  double distanceKm = 0;
  int32_t cellsSaved = 0;
};

// A sea point takes the nearest land cell whose centre lies within one degree of arc of it (111.19
// km), on any grid.
inline constexpr double kEarthRadiusKm = 6371.0;
inline constexpr double kPointReachDegrees = 1.0;
inline constexpr double kPointReachKm = kPointReachDegrees * 3.14159265358979323846 / 180.0 * kEarthRadiusKm;
// How far a point's reach is, in the one wording the help, the dry run, the warning and the map share:
// the reach above to one decimal, as every distance of a point is shown.
inline constexpr const char* kPointReachText = "within 111.2 km";

// Great-circle distance between two points in degrees.
double distanceKm(double lat1, double lon1, double lat2, double lon2);

// Lays the region on the grid, whose cells have the centres `centres`. False with `problem` set when
// it cannot be extracted at all: a box on the grid that holds no cell centre, a polygon on it too small
// to cover any cell. A region wholly outside a regional grid has no cell, and is written as a region
// without land.
bool resolveRegion(Region& region, const Grid& grid, const GridCentres& centres, std::string& problem);

// Calls `run(row, firstColumn, count)` for every run of neighbouring cells of a row that the pass
// reads for the region: a box's window, each of a point's candidates, the cells a polygon overlaps.
// Runs may overlap those of other regions.
using CellRun = std::function<void(int32_t row, int32_t firstColumn, int32_t count)>;
void forEachReadRun(const Region& region, const CellRun& run);

// Whether the pass reads cell (row, column) for the region; column 0 asks for any cell of the row.
bool regionReads(const Region& region, int32_t row, int32_t column);

// Once the pass shows which cells have values: each point takes its home cell when `usable` accepts
// it, else the nearest candidate that it accepts. Boxes and polygons take every cell as it is.
void chooseRegionCells(std::vector<Region>& regions, const std::function<bool(GridCell cell)>& usable);

// Calls `cell(row, column)` for every cell the region keeps once the points have chosen: the cells of
// a box's window, a point's chosen cell, the cells a polygon overlaps. The pass reads these on to
// the end of the span, and may pass over the other cells it read at first.
void forEachKeptCell(const Region& region, const std::function<void(int32_t row, int32_t column)>& cell);

// The frame's cells (`cells`, in the frame's order) take the share of their area inside the region; a
// cell of the frame outside it keeps no values.
void coverFrameCells(const Region& region, std::vector<RegionCell>& cells);

// What the region is on the grid, before any value is read, as `--dry-run` shows it: one line.
std::string resolutionText(const Region& region, const Grid& grid, const GridCentres& centres);

// What the region says of itself in titles, outlines, attributes and the manifest, into `data`.
void describeRegion(const Region& region, const Grid& grid, const GridCentres& centres, RegionData& data);

// What the summary line and the warnings say of a region partly outside the data's grid: "79.2% of
// the box lies outside the data's grid"; empty when none of it does.
std::string outsideText(const Region& region);

// Calls `cell(row, column, inSegment2)` for every cell of a window, row by row, segment 1 then
// segment 2.
template <typename Visit>
void forEachWindowCell(const SelectionWindow& w, Visit cell) {
  for (int32_t row = w.rowFirst; row <= w.rowLast; ++row) {
    for (int32_t column = w.colFirst; column < w.colFirst + w.colCount1; ++column) cell(row, column, false);
    if (!w.crossesDateLine) continue;
    for (int32_t column = w.colFirst2; column < w.colFirst2 + w.colCount2; ++column) cell(row, column, true);
  }
}
