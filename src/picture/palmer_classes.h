// The classes of the self-calibrating Palmer index that the pictures colour by, from extreme drought
// to extremely wet, and the colour of each.
#pragma once

#include <cstdint>

inline constexpr int kPalmerClassCount = 11;

struct PalmerClass {
  double low;         // the class's bounds; a value on a bound belongs to the class farther from 0,
  double high;        // and the outermost classes reach to infinity
  const char* range;  // as the legend writes it
  const char* name;
  const char* colour;  // "#rrggbb"
  uint32_t rgb;        // the same colour as 0xRRGGBB, for tests that look at drawn pixels
};

// Class 0 is extreme drought, class 5 near normal, class 10 extremely wet.
const PalmerClass& palmerClass(int index);

// The class of a value. The bounds are symmetric in magnitude, as the index's table gives them:
// -3.00 is severe drought and +3.00 very wet, while -2.99 and +2.99 are moderate.
int palmerClassOf(double value);

// Colours of what is no value of the region: land outside it, drawn for context, and the sea.
inline constexpr const char* kContextLandColour = "#c9c9c9";
inline constexpr uint32_t kContextLandRgb = 0xc9c9c9;
inline constexpr const char* kSeaColour = "#ffffff";
