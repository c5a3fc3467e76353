// Where a region's map lies: the stretch of the globe it shows and where that stretch lands on the
// page. Longitudes run eastwards from the frame's west edge, past 180 when the frame crosses the
// 180-degree meridian, so a region across it is drawn in one piece.
#pragma once

#include "regions/region_data.h"

// A stretch of the globe: east > west, and east may pass 180.
struct GeoBox {
  double west = 0, east = 0, south = 0, north = 0;
};

// The outer edges of the region's cells; for a region without cells its marker (a point: the point
// itself, as a box of no size), or nothing.
GeoBox regionExtent(const RegionData& region);

// The edges of the grid's first row and column.
double gridNorthEdge(const Grid& grid);
double gridWestEdge(const Grid& grid);

struct MapFrame {
  GeoBox area;       // what the map shows, on the lines between cells, so every grid cell is whole or absent
  double scale = 1;  // pixels per degree
  double left = 0;   // the page position of the area's north-west corner
  double top = 0;
};

inline double mapWidth(const MapFrame& f) { return (f.area.east - f.area.west) * f.scale; }
inline double mapHeight(const MapFrame& f) { return (f.area.north - f.area.south) * f.scale; }

// The page position of a longitude (taken round the globe into the frame's run, so that -179.75 lies
// east of 179.75 in a frame across the meridian) and of a latitude.
double mapX(const MapFrame& frame, double lon);
inline double mapY(const MapFrame& frame, double lat) { return frame.top + (frame.area.north - lat) * frame.scale; }

// The frame of a region's map, as large as fits in maxWidth x maxHeight pixels from (left, top): the
// region's extent with the margin it asks for around it, or with 15 % of its larger side (1 to 10
// degrees).
MapFrame regionMapFrame(const RegionData& region, double left, double top, double maxWidth, double maxHeight);
