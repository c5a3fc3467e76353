// The regions of an extraction in grid terms: a box's window as the dialog computes it, a point's
// cell (or, when that is sea, the nearest land cell within reach), and the one set of cells a single
// pass over the data file reads for all of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialog/area_selection.h"
#include "extract/region_data.h"
#include "grid/data_reader.h"
#include "grid/read_layout.h"
#include "grid/selection_window.h"

// A sea point takes the nearest land cell whose centre lies within this arc of it (about 111 km).
inline constexpr double kPointReachDegrees = 1.0;
inline constexpr double kEarthRadiusKm = 6371.0;

struct GridCell {
  int32_t row = 0;
  int32_t column = 0;
};

struct PointCandidate {
  GridCell cell;
  double distanceKm = 0;
};

struct ExtractRegion {
  std::string name;
  bool isPoint = false;
  AreaSelection area;          // a box, as given (north, south, east, west)
  double lat = 0, lon = 0;     // a point, as given
  SelectionWindow window;      // a box's cells; a point's chosen cell once it is known
  int32_t cellsDefined = 0;
  // A point: the cell whose square holds it, then every cell within reach, nearest first.
  GridCell home;
  std::vector<PointCandidate> candidates;
  bool hasCell = false;        // a point: a cell was chosen (the home cell, or the nearest land)
  GridCell chosen;
  double distanceKm = 0;
  int32_t cellsSaved = 0;
};

// Great-circle distance between two points in degrees.
double distanceKm(double lat1, double lon1, double lat2, double lon2);

// A box: its window and the cells it holds, from the bounds exactly as given.
void resolveBox(ExtractRegion& region, const GridAxes& axes);

// A point: its home cell (a point on an edge between cells belongs to the northern, then the western
// one) and the cells within reach, nearest first (ties: north, then west).
void resolvePoint(ExtractRegion& region);

// The cells one pass reads for all regions: every box's cells and every point's candidates, each
// column of a row once however many regions share it.
ReadLayout layoutForRegions(const std::vector<ExtractRegion>& regions);

// After the first month: each point takes its home cell when it is land, else the nearest land
// candidate. Later months read the cells of the boxes as the dialog does (land stored, sea checked)
// and each point's chosen cell; they pass over the other candidates.
void chooseKeptCells(std::vector<ExtractRegion>& regions, const CellValues& cells, std::vector<LaterMonths>& later);

// What the writers see of one region after the pass. `lonCentres` and `latCentres` are the grid's axes.
RegionData regionData(const ExtractRegion& region, const CellValues& cells, const float* lonCentres,
                      const float* latCentres, int32_t firstYear, int32_t yearCount);
