// Where the overview's map of the whole grid lies on its page.
#pragma once

inline constexpr double kOverviewWidth = 900;
inline constexpr double kOverviewMapLeft = 18;
inline constexpr double kOverviewMapTop = 40;
inline constexpr double kOverviewCellPixels = 1.2;  // 720 columns of 1.2 pixels fill the page's width
inline constexpr double kOverviewHeight = kOverviewMapTop + 360 * kOverviewCellPixels + 30;

inline double overviewX(double lon) { return kOverviewMapLeft + (lon + 180.0) * 2.0 * kOverviewCellPixels; }
inline double overviewY(double lat) { return kOverviewMapTop + (90.0 - lat) * 2.0 * kOverviewCellPixels; }

// The colour of the regions' outlines and markers: a magenta that stands out from the grey land and
// the white sea for every kind of colour vision.
inline constexpr const char* kOverviewRegionColour = "#c51b7d";
inline constexpr unsigned kOverviewRegionRgb = 0xc51b7d;
