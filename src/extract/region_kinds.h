// The steps of the region model that differ between kinds of region, one file per kind; region.cc
// picks the kind's step.
#pragma once

#include <string>
#include <vector>

#include "extract/region.h"

// How far east of `from` the longitude `to` lies, in -180 .. 180.
double eastOf(double to, double from);

// A number as printf's %g writes it, for the lines of a dry run.
std::string shortNumber(double value);

// A box: its window and the cells it holds, from the bounds exactly as given.
bool resolveBox(Region& region, const GridAxes& axes, std::string& problem);
std::string boxResolutionText(const Region& region, const GridAxes& axes);
void describeBox(const Region& region, RegionData& data);

// A point: its home cell (a point on an edge between cells belongs to the northern, then the western
// one) and the cells within reach, nearest first (ties: north, then west).
void resolvePoint(Region& region, const Grid& grid);
std::string pointResolutionText(const Region& region, const GridAxes& axes);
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
  SelectionWindow& w = region.frame;
  w = SelectionWindow{};
  if (!region.hasCell && region.cellsDefined == 0) return;
  const GridCell cell = region.hasCell ? region.chosen : region.candidates.front().cell;
  w.rowFirst = w.rowLast = cell.row;
  w.colFirst = w.colLast = cell.column;
  w.rowCount = w.colCount1 = 1;
}
void describePoint(const Region& region, const Grid& grid, RegionData& data);
