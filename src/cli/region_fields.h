// The pieces of a region as written on the command line or in a regions file: its name and its
// coordinates. Each check returns false with `problem` saying what is wrong.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "regions/region.h"

inline constexpr size_t kMaxRegionName = 100;

// The most regions a run takes from its files: ten million, far beyond any study (the 46 AR6 regions,
// a few thousand stations or basins), and a bound on what a file of no end can make the run hold.
inline constexpr size_t kMostRegions = 10000000;

// A name is free text as people write it: letters of any script, digits, blanks and punctuation, in
// UTF-8, at most kMaxRegionName characters; not empty or blank, and no control characters. Its files
// take a stem made from it (cli/file_stems.h).
bool checkRegionName(std::string_view name, std::string& problem);

// A number: an optional sign and digits, with or without a decimal point ("45", "-6.25", ".5",
// "7."). No exponents, no "inf" or "nan", no blanks inside.
bool readDecimal(std::string_view text, double& value);

// A latitude within -90..90 or a longitude within -180..180, as read by readDecimal; the problem
// names the text, the accepted range and, for a longitude of 180..360, how to convert it.
bool checkLatitude(std::string_view text, double value, std::string& problem);
bool checkLongitude(std::string_view text, double value, std::string& problem);
// What follows a field's label when its text is not a number: "is missing", "'x' is not a number (...)".
std::string notANumber(std::string_view text);

// The names given so far, each with where it was given ("--box 'alps=48,43.5,16,5'", "regions.csv:3"):
// a name tells its region apart from the others in the run's tables and summary, so no two are alike.
struct FirstUse {
  std::string name;
  std::string where;
};
using RegionNames = std::unordered_map<std::string, FirstUse>;

// Records `name` as given at `where`; false when it was given before, with `problem` saying where.
bool claimRegionName(RegionNames& names, const std::string& name, const std::string& where, std::string& problem);

// The bounds of a box (NORTH, SOUTH, EAST, WEST) or the coordinates of a point (LAT, LON) into
// `region`. On a problem, `badField` is the index of the field it is about, and the problem starts
// with that field's label (from `labels`).
bool readBoxBounds(const std::string_view texts[4], const char* const labels[4], Region& region, int& badField,
                   std::string& problem);
bool readPointCoordinates(const std::string_view texts[2], const char* const labels[2], Region& region, int& badField,
                          std::string& problem);
