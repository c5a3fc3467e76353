// A region drawn as polygons on the longitude-latitude plane: its rings, its area and the stretch of
// the globe it spans. Everything here is planar in degrees; nothing is spherical.
#pragma once

#include <vector>

struct LonLat {
  double lon = 0, lat = 0;
};

// A closed ring given by its corners, without the first one repeated at the end; either orientation.
struct Ring {
  std::vector<LonLat> points;
};

// An outer ring and the holes cut out of it.
struct Polygon {
  Ring outer;
  std::vector<Ring> holes;
};

// One region: the union of its pieces. A piece may run past 180 degrees east (170 .. 190) or lie on
// the far side of the 180-degree meridian from another piece; the region is the same either way.
struct Shape {
  std::vector<Polygon> pieces;
};

// The area enclosed by a ring, in square degrees, whatever its orientation.
double ringArea(const Ring& ring);
// The pieces' outer areas less their holes', added up, in square degrees (overlapping pieces count
// twice: a checked shape's pieces do not overlap).
double shapeArea(const Shape& shape);

// A stretch of the globe: west <= east, west in [-180, 180), and east past 180 when the stretch
// crosses the 180-degree meridian.
struct LonLatBox {
  double west = 0, east = 0, south = 0, north = 0;
};

// The smallest stretch of longitude that holds every piece, taking the pieces round the globe (a piece
// at -180 .. -168 and one at 40 .. 180 make 40 .. 192), with the shape's lowest and highest latitude.
// A shape reaching all the way round gives -180 .. 180; a shape without corners gives an all-zero box.
LonLatBox shapeBounds(const Shape& shape);
