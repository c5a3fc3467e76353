// Which variable of a netCDF file holds the index: the one named, or the one variable with a time, a
// latitude and a longitude dimension.
#pragma once

#include <string>

enum class NcAxisRole { None, Latitude, Longitude, Time };

// What a dimension is, from the attributes of its coordinate variable (empty when missing) and its
// name: standard_name latitude/longitude/time first, then units (degrees_north and its variants
// degree_north, degree_N, degrees_N, degreeN, degreesN; degrees_east likewise; "UNIT since DATE"),
// then axis Y/X/T, then the usual names lat/latitude, lon/longitude, time (any case).
NcAxisRole ncAxisRole(const std::string& name, const std::string& standardName, const std::string& units,
                      const std::string& axis);

// The variable of the file open as `ncid`: `wanted` when not empty, else the one variable with a time,
// a latitude and a longitude dimension. Its dimensions must be a time, a latitude and a longitude
// dimension, in any order; the ids of its dimensions and where each stands are set. On failure `error`
// names `fileName` and what was found: the candidates when there are several, the variables when there
// are none, the dimensions found when they are others.
struct NcChosenVariable {
  int varid = -1;
  std::string name;
  int timeDim = -1, latDim = -1, lonDim = -1;
  int axisAt[3] = {0, 1, 2};  // the places of time, latitude and longitude among its dimensions
};
bool chooseNcVariable(int ncid, const std::string& wanted, const std::string& fileName, NcChosenVariable& out,
                      std::string& error);

// A text attribute (char or string) of a variable (NC_GLOBAL for the file's); empty when there is none.
std::string ncTextAttribute(int ncid, int varid, const char* name);
