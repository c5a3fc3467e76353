#pragma once

// The geographic box in degrees, north and east positive, kept exactly as entered.
struct AreaSelection {
  float latMax = 0.0f;
  float latMin = 0.0f;
  float lonMax = 0.0f;
  float lonMin = 0.0f;
};
