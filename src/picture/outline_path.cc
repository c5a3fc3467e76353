#include "picture/outline_path.h"

#include <algorithm>
#include <cmath>

#include "picture/svg_text.h"

double lineShift(const std::vector<LonLat>& line, double west) {
  double lowest = INFINITY;
  for (const LonLat& p : line) lowest = std::min(lowest, p.lon);
  if (!std::isfinite(lowest)) return 0;
  // A hair's breadth of tolerance: a line that starts on the map's west edge stays there.
  return 360.0 * std::ceil((west - lowest - 1e-9) / 360.0);
}

void appendPathPoint(std::string& out, char command, double x, double y) {
  out.push_back(command);
  appendNumber(out, x);
  out.push_back(' ');
  appendNumber(out, y);
}
