// The centres and edges of a grid's cells as exact numbers: the text file's from its spacing, a netCDF
// file's as its coordinate variables give them. Every output names a cell by these numbers, so that a
// cell of an output is found in its source by the same coordinate.
#pragma once

#include <cstdint>
#include <vector>

#include "grid/grid.h"

struct GridCentres {
  // The centre of column c (1..columns) west to east, in the grid's own range of longitudes (a regional
  // grid across the 180-degree meridian goes on past 180), and of row r (1..rows) north to south;
  // index 0 is not used.
  std::vector<double> lon, lat;
  // The edges between cells: lonEdges[c - 1] is the west edge of column c and lonEdges[c] its east
  // edge; latEdges[r - 1] the north edge of row r and latEdges[r] its south edge. Neighbours share
  // theirs.
  std::vector<double> lonEdges, latEdges;
};

// The centres of a regular grid from its spacing, with edges halfway between them.
GridCentres regularCentres(const Grid& grid);

// Edges halfway between neighbouring centres, and half a spacing beyond the outer ones, for `centres`
// [1..n] (index 0 unused) whose spacing is `step`; `edges` gets n + 1 values. The centres may run either
// way; a single centre runs the way the sign of `step` says (negative: falling, as latitudes do).
void edgesBetween(const std::vector<double>& centres, double step, std::vector<double>& edges);
