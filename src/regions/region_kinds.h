// The steps of the region model that differ between kinds of region, one file per kind; region.cc
// picks the kind's step.
#pragma once

#include <string>
#include <vector>

#include "regions/region.h"

// How far east of `from` the longitude `to` lies, in -180 .. 180.
double eastOf(double to, double from);

// A number as printf's %g writes it, for the lines of a dry run.
std::string shortNumber(double value);

// Whether a window's cells lie on both sides of the 180-degree meridian: a box given across it may
// hold centres on one side only (west 179.9 holds none west of the meridian).
bool cellsOnBothSides(const SelectionWindow& w);

// A frame's rows and columns with the centres they run between, for the lines of a dry run: "rows
// 81-110 (49.75 to 35.25), columns 341-400 (-9.75 to 19.75)", or "no cell".
std::string windowText(const SelectionWindow& w, const GridCentres& centres);

// A coordinate as the lines of a dry run and the hints show it: the fewest digits that read back as it.
std::string exactNumber(double value);

// A box: the cells whose centres it holds, its edges included (a centre within a millionth of the
// spacing of an edge lies on it); on a grid round the globe a box given across the 180-degree meridian
// is listed as the dialog lists it, the part east of the meridian first.
bool resolveBox(Region& region, const Grid& grid, const GridCentres& centres, std::string& problem);
std::string boxResolutionText(const Region& region, const GridCentres& centres);
void describeBox(const Region& region, RegionData& data);

// A point: its home cell (a point on an edge between cells belongs to the northern, then the western
// one) and the cells within reach, nearest first (ties: north, then west).
void resolvePoint(Region& region, const Grid& grid);
std::string pointResolutionText(const Region& region, const GridCentres& centres);
// The point takes the first of its candidates `usable` accepts (the home cell first); its frame is that
// cell. Without land within reach it is the cell the point lies in, as a box at sea is its cells: its
// files are laid out alike (a netCDF file of fill values, a time series without any block); a point off
// a regional grid has no cell at all.
template <typename Usable>
void choosePointCell(Region& region, Usable usable) {
  region.hasCell = false;
  for (const PointCandidate& candidate : region.candidates) {
    if (!usable(candidate.cell)) continue;
    region.hasCell = true;
    region.chosen = candidate.cell;
    region.distanceKm = candidate.distanceKm;
    break;
  }
  // A point outside a regional grid that found land within reach holds that one cell.
  region.cellsDefined = region.hasCell || region.homeInside ? 1 : 0;
  SelectionWindow& w = region.frame;
  w = SelectionWindow{};
  if (!region.hasCell && region.cellsDefined == 0) return;
  const GridCell cell = region.hasCell ? region.chosen : region.candidates.front().cell;
  w.rowFirst = w.rowLast = cell.row;
  w.colFirst = w.colLast = cell.column;
  w.rowCount = w.colCount1 = 1;
}
void describePoint(const Region& region, const GridCentres& centres, RegionData& data);

// A polygon: every cell it overlaps with its cover, and the frame of rows and columns that holds
// them, the shorter way round the globe (across the 180-degree meridian as two segments, like a box).
// One wholly outside a regional grid has no cell; one on the grid too small to cover any share of a
// cell worth counting is a problem.
bool resolvePolygon(Region& region, const Grid& grid, std::string& problem);
std::string polygonResolutionText(const Region& region, const GridCentres& centres);
// Calls `run(row, firstColumn, count)` for every run of neighbouring cells the polygon overlaps.
template <typename Run>
void forEachCoverRun(const Region& region, Run run) {
  const auto& covers = region.covers;
  for (size_t i = 0; i < covers.size();) {
    size_t end = i + 1;
    while (end < covers.size() && covers[end].row == covers[i].row && covers[end].column == covers[end - 1].column + 1)
      ++end;
    run(covers[i].row, covers[i].column, static_cast<int32_t>(end - i));
    i = end;
  }
}
bool polygonReads(const Region& region, int32_t row, int32_t column);
// The frame's cells (in the frame's order) take their covers; a cell the polygon does not overlap
// keeps no values, since the pass may not have read it.
void coverPolygonCells(const Region& region, std::vector<RegionCell>& cells);
void describePolygon(const Region& region, RegionData& data);
