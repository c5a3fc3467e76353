// Numbers and coordinates as short texts, for titles, labels and pictures.
#pragma once

#include <cstdint>
#include <string>

void appendInt(std::string& out, int64_t value);

// `value` with at most `decimals` decimals, trailing zeros and a lone point dropped, and no "-0".
void appendNumber(std::string& out, double value, int decimals = 2);

// `value` with exactly `decimals` decimals, correctly rounded, and no "-0.00".
void appendFixed(std::string& out, double value, int decimals);

// `value` in the fewest decimals that read back as exactly `value` (no exponent, no "-0"), for
// tables whose figures must be exact; a float in those that read back as that float.
void appendShortest(std::string& out, double value);
void appendShortest(std::string& out, float value);

// A degree of latitude or longitude as a label: "10°N", "0.5°W", "0°", "180°". Longitudes outside
// -180..180 are taken round the globe first.
std::string latitudeLabel(double lat);
std::string longitudeLabel(double lon);
