// A box: the cells whose centres it holds, as the dialog selects them.
#include "regions/region_kinds.h"
#include "text/number_text.h"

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
  data.place = "box " + latitudeLabel(box.latMax) + " to " + latitudeLabel(box.latMin) + ", " +
               longitudeLabel(box.lonMin) + " to " + longitudeLabel(box.lonMax);
  data.input = {
      {"north", box.latMax, true}, {"south", box.latMin, true}, {"east", box.lonMax, true}, {"west", box.lonMin, true}};
  data.noLandWarning = "holds no land cell";
  data.netcdfAttributes = {{"region_north", box.latMax, false},
                           {"region_south", box.latMin, false},
                           {"region_west", box.lonMin, false},
                           {"region_east", box.lonMax, false}};
}

std::string boxResolutionText(const Region& region, const GridAxes& axes) {
  const AreaSelection& box = region.box;
  return region.name + ": box " + shortNumber(box.latMax) + "," + shortNumber(box.latMin) + "," +
         shortNumber(box.lonMax) + "," + shortNumber(box.lonMin) + ": " + windowText(region.frame, axes) + ", " +
         std::to_string(region.cellsDefined) + " cells defined" +
         (cellsOnBothSides(region.frame) ? ", crosses the 180-degree meridian" : "");
}
