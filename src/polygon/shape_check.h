// Whether a shape makes sense as a region: its rings closed loops that do not cross or touch
// themselves or each other, on the globe.
#pragma once

#include <string>

#include "polygon/shape.h"

// Whether the shape is fine; false with `problem` the first thing found wrong with it, as text naming
// the ring and, where it helps, the place ("the outer ring of polygon 2 crosses itself near
// 12.5,45.25"; polygons, holes and corners count from 1). Looked for:
// - a shape without polygons; a corner that is not a number, a latitude outside -90 .. 90, a
//   longitude outside -360 .. 360, or a polygon wider than 360 degrees of longitude;
// - a ring with fewer than 3 distinct corners (a corner repeated right after itself, or the first
//   corner repeated at the end, counts once and is otherwise harmless);
// - two edges of one ring that meet anywhere but at the corner they share, or that fold back on
//   each other there; edges of different rings of a polygon that meet at all;
// - a hole outside its outer ring.
// Pieces of a shape may overlap each other (their covers add, capped at 1).
//
// Time: edges are sorted into latitude strips and compared only with those whose longitudes overlap
// theirs within a strip. A ring of 20,000 corners: 5 ms so, 875 ms comparing every two edges.
bool checkShape(const Shape& shape, std::string& problem);
