// Names set on a map so that none covers another, a marker or other text: each goes to the first
// free place nearest its anchor, tied to the anchor by a leader line when it had to move away.
#pragma once

#include <vector>

struct PageRect {
  double left = 0, top = 0, right = 0, bottom = 0;
};

struct LabelRequest {
  double anchorX = 0, anchorY = 0;  // what the label names: a marker's centre, a box's corner
  double anchorRadius = 0;          // a leader line starts this far from the anchor (a marker's edge)
  double width = 0;                 // the text's extent around its start and baseline, halo included
  double above = 0, below = 0;
  // (left, baseline) to try first, in order, before the places all round the anchor.
  std::vector<double> preferredLefts, preferredBaselines;
};

struct PlacedLabel {
  bool placed = false;  // false when no free place was found within reach
  double left = 0, baseline = 0;
  bool leader = false;  // from (x1, y1) at the anchor's edge to (x2, y2) on the label
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Places the labels one after another in their order. No label lies over an obstacle (markers, tick
// labels, titles: `obstacles`), over a label placed before or across a leader line drawn before, and
// no leader line runs through a label; all of it lies within `page`.
std::vector<PlacedLabel> placeLabels(const std::vector<LabelRequest>& requests, const std::vector<PageRect>& obstacles,
                                     const PageRect& page);
