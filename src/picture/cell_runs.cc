/*
 * Scans each paint row for runs of one paint and adds each run to its paint's path as a
 * one-cell-high rectangle. It then writes one SVG path for each paint that has any; every paint
 * must be below colours.size().
 */
#include "picture/cell_runs.h"

#include "picture/svg_text.h"

void appendCellRuns(std::string& out, const std::vector<uint8_t>& paint, int32_t columns, int32_t rows,
                    const std::vector<const char*>& colours) {
  std::vector<std::string> paths(colours.size());
  for (int32_t y = 0; y < rows; ++y) {
    const uint8_t* const row = paint.data() + static_cast<size_t>(y) * columns;
    int32_t x = 0;
    while (x < columns) {
      const uint8_t p = row[x];
      int32_t end = x + 1;
      while (end < columns && row[end] == p) ++end;
      if (p != 0) {
        std::string& d = paths[p];
        d.push_back('M');
        appendInt(d, x);
        d.push_back(' ');
        appendInt(d, y);
        d.push_back('h');
        // Example: paints 0 2 2 in row 4 give a run from x = 1 to end 3, written "M1 4h2v1h-2z".
        appendInt(d, end - x);
        d.append("v1h-");
        appendInt(d, end - x);
        d.push_back('z');
      }
      x = end;
    }
  }
  for (size_t p = 1; p < paths.size(); ++p) {
    if (paths[p].empty()) continue;
    out.append("<path fill=\"").append(colours[p]).append("\" d=\"").append(paths[p]).append("\"/>\n");
  }
}
