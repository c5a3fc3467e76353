// A region's outline drawn on a map: its lines as one SVG path, each line moved by whole turns of the
// globe to where the map shows it.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "regions/region_data.h"

// The multiple of 360 degrees that moves a line (longitudes as the shape gives them) to start at or
// east of `west`: the first place on a map from `west` eastwards where the whole of it may lie.
double lineShift(const std::vector<LonLat>& line, double west);

// Appends "Mx yLx y..." for `line` moved by `shift` degrees of longitude, each corner placed by
// `place(lon, lat, x, y)`; a corner within a third of a pixel of the one drawn before it is left out,
// so a line of many corners stays a small path.
template <typename Place>
void appendLinePath(std::string& out, const std::vector<LonLat>& line, double shift, Place place);

// Definitions.

void appendPathPoint(std::string& out, char command, double x, double y);

template <typename Place>
void appendLinePath(std::string& out, const std::vector<LonLat>& line, double shift, Place place) {
  double lastX = 0, lastY = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    double x = 0, y = 0;
    place(line[i].lon + shift, line[i].lat, x, y);
    const bool near = i > 0 && std::abs(x - lastX) < 0.34 && std::abs(y - lastY) < 0.34;
    if (near && i + 1 < line.size()) continue;
    appendPathPoint(out, i == 0 ? 'M' : 'L', x, y);
    lastX = x;
    lastY = y;
  }
}
