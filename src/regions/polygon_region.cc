// A polygon: every cell it overlaps, each with the share of the cell that lies inside it.
#include <algorithm>

#include "polygon/ar6_regions.h"
#include "polygon/shape_outline.h"
#include "regions/region_kinds.h"

namespace {

// The grid's cells as the covers take them: their edges lie halfway between the centres.
CoverGrid coverGridOf(const Grid& grid) {
  return {grid.columns, grid.rows, grid.westLon - grid.dLon / 2, grid.dLon, grid.northLat + grid.dLat / 2, grid.dLat};
}

// The frame: the rows from the northernmost cell to the southernmost, and on a grid round the globe
// every column but the widest stretch without any cell, so a polygon across the 180-degree meridian
// gets two segments as a box across it does: segment 1 from the grid's west edge, segment 2 up to
// its east edge.
SelectionWindow frameOf(const std::vector<CellCover>& covers, const Grid& grid) {
  SelectionWindow w;
  w.rowFirst = covers.front().row;
  w.rowLast = covers.back().row;
  w.rowCount = w.rowLast - w.rowFirst + 1;
  const int32_t columns = grid.columns;
  std::vector<uint8_t> used(static_cast<size_t>(columns) + 1, 0);
  for (const CellCover& c : covers) used[c.column] = 1;
  int32_t first = 0, last = 0;
  if (!grid.global) {
    first = columns;
    for (const CellCover& c : covers) {
      first = std::min(first, c.column);
      last = std::max(last, c.column);
    }
  } else {
    // Twice round, so a stretch across the grid's edge shows whole.
    int32_t gap = 0, widest = 0, widestEnd = 0;
    for (int32_t k = 0; k < 2 * columns; ++k) {
      const int32_t column = k % columns + 1;
      gap = used[column] ? 0 : gap + 1;
      if (gap > widest) {
        widest = gap;
        widestEnd = column;
      }
    }
    first = widest == 0 ? 1 : widestEnd % columns + 1;
    last = widest == 0 ? columns : (widestEnd - widest + columns - 1) % columns + 1;
  }
  if (first <= last) {
    w.colFirst = first;
    w.colLast = last;
    w.colCount1 = last - first + 1;
  } else {
    w.crossesDateLine = true;
    w.colFirst = 1;
    w.colLast = last;
    w.colCount1 = last;
    w.colFirst2 = first;
    w.colLast2 = columns;
    w.colCount2 = columns - first + 1;
  }
  return w;
}

std::string sourceText(const PolygonSource& source) {
  if (source.file.empty()) return "AR6 region " + source.acronym + " (" + source.fullName + ")";
  return "feature " + std::to_string(source.feature) + " of " + source.file;
}

// Whether a stretch of the globe reaches into the grid's cells (round the globe for longitudes).
bool overlapsGrid(const LonLatBox& bounds, const CoverGrid& cells, bool global) {
  const double north = cells.north, south = cells.north - cells.rows * cells.dLat;
  if (bounds.north <= south || bounds.south >= north) return false;
  if (global) return true;
  const double west = cells.west, east = cells.west + cells.columns * cells.dLon;
  for (const double turn : {-360.0, 0.0, 360.0}) {
    if (bounds.west + turn < east && bounds.east + turn > west) return true;
  }
  return false;
}

bool before(const CellCover& c, int32_t row, int32_t column) {
  return c.row < row || (c.row == row && c.column < column);
}

}  // namespace

bool resolvePolygon(Region& region, const Grid& grid, std::string& problem) {
  const CoverGrid cells = coverGridOf(grid);
  region.covers = cellCovers(region.shape, cells);
  region.cellsDefined = static_cast<int32_t>(region.covers.size());
  if (region.covers.empty()) {
    // Off a regional grid it is a region without a cell; on the grid it is too small to cover any.
    region.outsideShare = 1.0;
    if (!overlapsGrid(shapeBounds(region.shape), cells, grid.global)) return true;
    problem = region.origin + " " + region.name + ": the polygon overlaps no cell of the data's grid";
    return false;
  }
  // What of its area the grid's cells hold, against its whole area: the rest lies outside the grid.
  double inside = 0;
  for (const CellCover& c : region.covers) inside += c.cover;
  inside *= cells.dLon * cells.dLat;
  const double area = shapeArea(region.shape);
  const double outside = area > 0 ? std::clamp(1.0 - inside / area, 0.0, 1.0) : 0.0;
  // Below this the shares differ by the rounding of the covers' sum alone.
  constexpr double kRounding = 1e-9;
  region.outsideShare = outside < kRounding ? 0.0 : outside;
  region.frame = frameOf(region.covers, grid);
  return true;
}

std::string polygonResolutionText(const Region& region, const GridCentres& centres) {
  const auto partly =
      std::count_if(region.covers.begin(), region.covers.end(), [](const CellCover& c) { return c.cover < 1.0; });
  return region.name + ": polygon, " + sourceText(region.source) + ": " + windowText(region.frame, centres) + ", " +
         std::to_string(region.cellsDefined) + " cells defined (" + std::to_string(partly) + " partly covered)" +
         (region.frame.crossesDateLine ? ", crosses the 180-degree meridian" : "");
}

bool polygonReads(const Region& region, int32_t row, int32_t column) {
  const auto at = std::lower_bound(region.covers.begin(), region.covers.end(), column,
                                   [row](const CellCover& c, int32_t col) { return before(c, row, col); });
  return at != region.covers.end() && at->row == row && (column == 0 || at->column == column);
}

void coverPolygonCells(const Region& region, std::vector<RegionCell>& cells) {
  // The frame lists its cells row by row, and within a row segment 1's columns before segment 2's,
  // which lie east of them: the order of the covers, so one walk pairs them.
  const auto& covers = region.covers;
  size_t k = 0;
  for (RegionCell& cell : cells) {
    while (k < covers.size() && before(covers[k], cell.row, cell.column)) ++k;
    if (k < covers.size() && covers[k].row == cell.row && covers[k].column == cell.column) {
      cell.cover = covers[k].cover;
    } else {
      cell.cover = 0.0;
      cell.land = false;
      cell.series = CellSeries{nullptr, nullptr, 0};
    }
  }
}

void describePolygon(const Region& region, RegionData& data) {
  const PolygonSource& source = region.source;
  data.kind = "polygon";
  data.place = sourceText(source);
  if (source.file.empty()) {
    data.inputTexts = {{"ar6", source.acronym}, {"ar6_name", source.fullName}};
    data.netcdfTexts = {{"region_source", "IPCC AR6 reference region " + source.acronym + " (" + source.fullName + ")"},
                        {"references", kAr6Credit}};
    data.credit = kAr6Credit;
  } else {
    data.inputTexts = {{"polygons", source.file}, {"name_field", source.nameField}};
    data.input = {{"feature", static_cast<double>(source.feature), false}};
    data.netcdfTexts = {{"region_source", sourceText(source)}};
  }
  // The polygon's extent, as a box's bounds are given.
  const LonLatBox bounds = shapeBounds(region.shape);
  data.netcdfAttributes = {{"region_north", bounds.north, false},
                           {"region_south", bounds.south, false},
                           {"region_west", bounds.west, false},
                           {"region_east", bounds.east, false}};
  data.outline = shapeOutline(region.shape);
  data.noLandWarning = "holds no land cell";
}
