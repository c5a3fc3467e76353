// Where the overview's map of the whole grid lies on its page.
#pragma once

inline constexpr double kOverviewWidth = 900;
inline constexpr double kOverviewMapLeft = 18;
inline constexpr double kOverviewMapTop = 40;
inline constexpr double kOverviewPixelsPerDegree = 2.4;  // 360 degrees fill the page's width
inline constexpr double kOverviewHeight = kOverviewMapTop + 180 * kOverviewPixelsPerDegree + 30;

inline double overviewX(double lon) { return kOverviewMapLeft + (lon + 180.0) * kOverviewPixelsPerDegree; }
inline double overviewY(double lat) { return kOverviewMapTop + (90.0 - lat) * kOverviewPixelsPerDegree; }

// The colour of the regions' outlines and markers: a magenta that stands out from the grey land and
// the white sea for every kind of colour vision.
inline constexpr const char* kOverviewRegionColour = "#c51b7d";
inline constexpr unsigned kOverviewRegionRgb = 0xc51b7d;
