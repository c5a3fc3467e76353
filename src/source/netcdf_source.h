// A netCDF file as a data source, read through the netCDF module.
#pragma once

#include <string>

#include "source/data_source.h"

// Makes `source` the netCDF file at `source.path`, its variable `variable` (empty: the one with time,
// latitude and longitude). False with `error` set (and `source.usageProblem` when the user has to
// name the variable).
bool openNetcdfSource(DataSource& source, const std::string& variable, std::string& error);
