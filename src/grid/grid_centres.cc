/*
 * Builds a regular grid's cell centres from cellLon and cellLat, then places the edges with
 * edgesBetween; latitude passes the negated dLat so that a lone row counts as falling.
 */
#include "grid/grid_centres.h"

#include <cmath>

void edgesBetween(const std::vector<double>& centres, double step, std::vector<double>& edges) {
  const size_t n = centres.empty() ? 0 : centres.size() - 1;
  edges.assign(n + 1, 0.0);
  if (n == 0) return;
  // Which way the centres run: from the centres, or for a single one from the sign of `step`.
  const bool falling = n > 1 ? centres[n] < centres[1] : step < 0;
  const double half = (falling ? -std::fabs(step) : std::fabs(step)) / 2;
  // The outer edges lie half of `step` beyond the outer centres and the inner edges at the
  // centres' midpoints: centres 10, 12, 14 with step 2 give edges 9, 11, 13, 15.
  edges[0] = centres[1] - half;
  for (size_t i = 1; i < n; ++i) edges[i] = (centres[i] + centres[i + 1]) / 2;
  edges[n] = centres[n] + half;
}

GridCentres regularCentres(const Grid& grid) {
  GridCentres centres;
  centres.lon.assign(static_cast<size_t>(grid.columns) + 1, 0.0);
  centres.lat.assign(static_cast<size_t>(grid.rows) + 1, 0.0);
  for (int32_t c = 1; c <= grid.columns; ++c) centres.lon[c] = cellLon(grid, c);
  for (int32_t r = 1; r <= grid.rows; ++r) centres.lat[r] = cellLat(grid, r);
  edgesBetween(centres.lon, grid.dLon, centres.lonEdges);
  edgesBetween(centres.lat, -grid.dLat, centres.latEdges);
  return centres;
}
