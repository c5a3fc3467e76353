// A box: the cells whose centres it holds, as the dialog selects them.
#include "extract/region_kinds.h"
#include "text/number_text.h"

// Stores the box's window and its cell count in the region. An empty window fails with a message
// naming the region's origin and name, and leaves the empty frame and a zero count in place.
bool resolveBox(Region& region, const GridAxes& axes, std::string& problem) {
  region.frame = selectionWindowFor(region.box, axes);
  region.cellsDefined = windowCells(region.frame);
  if (region.cellsDefined > 0) return true;
  problem = region.origin + " " + region.name + ": the box holds no cell centre (centres lie at " +
            "every 0.25 + 0.5 k degrees; a box must be at least that wide and high to hold one)";
  return false;
}

void describeBox(const Region& region, RegionData& data) {
  const AreaSelection& box = region.box;
  data.kind = "box";
  // The place text gives the north latitude, then the south, then the west longitude, then the
  // east.
  data.place = "box " + latitudeLabel(box.latMax) + " to " + latitudeLabel(box.latMin) + ", " +
               longitudeLabel(box.lonMin) + " to " + longitudeLabel(box.lonMax);
  // The inputs are listed north, south, east, west; the netCDF attributes below put west before
  // east.
  data.input = {{"north", box.latMax, true}, {"south", box.latMin, true}, {"east", box.lonMax, true}, {"west", box.lonMin, true}};
  data.noLandWarning = "holds no land cell";
  data.netcdfAttributes = {{"region_north", box.latMax, false},
                           {"region_south", box.latMin, false},
                           {"region_west", box.lonMin, false},
                           {"region_east", box.lonMax, false}};
}

namespace {

// Whether the box's cells lie on both sides of the 180-degree meridian: a box given across it may hold
// centres on one side only (west 179.9 holds none west of the meridian).
bool cellsOnBothSides(const SelectionWindow& w) { return w.crossesDateLine && w.colCount1 > 0 && w.colCount2 > 0; }

// Describes a window as a row range and one or two column ranges, each with its centre
// coordinates; a window with no rows is just "no cell".
std::string windowText(const SelectionWindow& w, const GridAxes& axes) {
  const float* const lon = axes.lon;
  const float* const lat = axes.lat;
  if (w.rowCount == 0) return "no cell";
  std::string text = "rows " + std::to_string(w.rowFirst) + "-" + std::to_string(w.rowLast) + " (" +
                     shortNumber(lat[w.rowFirst]) + " to " + shortNumber(lat[w.rowLast]) + "), columns ";
  // Both last columns are inclusive: colFirst 10 with colCount1 3 gives last1 12.
  const int32_t last1 = w.colFirst + w.colCount1 - 1;
  const int32_t last2 = w.colFirst2 + w.colCount2 - 1;
  const auto range = [](int32_t first, int32_t last) { return std::to_string(first) + "-" + std::to_string(last); };
  // Across the meridian the longitudes run from segment 2's first column to segment 1's last,
  // since segment 2 is the western part up to 179.75.
  if (cellsOnBothSides(w)) {
    return text + range(w.colFirst, last1) + " and " + range(w.colFirst2, last2) + " (" + shortNumber(lon[w.colFirst2]) +
           " across the 180-degree meridian to " + shortNumber(lon[last1]) + ")";
  }
  // One side only: the columns of the side that has any.
  const bool second = w.crossesDateLine && w.colCount1 == 0;
  const int32_t first = second ? w.colFirst2 : w.colFirst;
  const int32_t last = second ? last2 : last1;
  return text + range(first, last) + " (" + shortNumber(lon[first]) + " to " + shortNumber(lon[last]) + ")";
}

}  // namespace

// One dry-run line: the name, the bounds as given in north, south, east, west order, the window,
// the cell count, and a meridian note only when cells lie on both sides.
std::string boxResolutionText(const Region& region, const GridAxes& axes) {
  const AreaSelection& box = region.box;
  return region.name + ": box " + shortNumber(box.latMax) + "," + shortNumber(box.latMin) + "," +
         shortNumber(box.lonMax) + "," + shortNumber(box.lonMin) + ": " + windowText(region.frame, axes) + ", " +
         std::to_string(region.cellsDefined) + " cells defined" +
         (cellsOnBothSides(region.frame) ? ", crosses the 180-degree meridian" : "");
}
