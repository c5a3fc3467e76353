// Where a region's cells lie in its netCDF file: the months of the time axis, and the order of the
// cells along the lon axis.
#pragma once

#include <cstdint>

#include "regions/region_data.h"

// Whole days from 1901-01-01 to the first day of `month` (1..12) of `year`, proleptic Gregorian.
int64_t daysSince1901(int32_t year, int32_t month);

// Month k (0-based) of a span that starts in January of `yrmin`: its bounds in days since
// 1901-01-01 and its middle, halfway between them (January 1901: 0, 31 and 15.5).
struct MonthBounds {
  double start;
  double end;
  double middle;
};
MonthBounds monthBounds(int32_t yrmin, int64_t k);

// Lon axis column j of a region, as a place within one of its rows of cells. Longitudes must
// increase along the axis, so a box across the 180-degree meridian puts its western part (segment
// 2, up to 179.75) first and continues with segment 1 past 180.
inline int32_t cellInRow(const RegionData& region, int32_t j) {
  if (!region.crossesDateLine) return j;
  return j < region.colCount2 ? region.colCount1 + j : j - region.colCount2;
}

// The longitude of lon axis column j: the cell centre, moved on by 360 where the axis has passed the
// 180-degree meridian (179.75 is followed by 180.25, not by -179.75): for segment 1 of a box across
// it, and for the cells of a regional grid that goes on past it.
inline double axisLon(const RegionData& region, int32_t j) {
  const double lon = cellLongitude(region, region.cells[cellInRow(region, j)]);
  if (region.crossesDateLine && j >= region.colCount2) return lon + 360.0;
  // In a row west to east, a longitude below the row's first has passed the meridian.
  return j > 0 && lon < cellLongitude(region, region.cells[cellInRow(region, 0)]) ? lon + 360.0 : lon;
}
