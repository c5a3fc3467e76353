// A netCDF file as a data source, read through the netCDF module.
#pragma once

#include <string>

#include "source/data_source.h"

// Makes `source` the netCDF file at `source.path`, read as `request` asks: its variable (empty: the one
// with time, latitude and longitude) and a missing value it leaves undeclared. False with `error` set
// (and `source.usageProblem` when the user has to name the variable).
bool openNetcdfSource(DataSource& source, const NetcdfOpenRequest& request, std::string& error);
