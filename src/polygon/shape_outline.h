// The lines that draw a shape's edge on a map.
#pragma once

#include <vector>

#include "polygon/shape.h"

// A line through its corners in order; a closed ring ends with its first corner again.
using Outline = std::vector<LonLat>;

// The edge of the shape as lines: every ring whole and closed, except where a ring runs along the
// 180-degree meridian against a ring on its other side (a region cut there, as GeoJSON files and the
// AR6 corner lists cut the Russian Arctic, or a ring all round the globe meeting itself): those
// stretches are inside the region, so the lines stop at them and the region is drawn as one.
// Corners keep their longitudes as given; a drawer takes each line's longitudes continuously round
// the globe from its first corner.
std::vector<Outline> shapeOutline(const Shape& shape);
