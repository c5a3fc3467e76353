// Regions drawn as polygons, as the command line names them: the features of a GeoJSON file, and
// the AR6 reference regions built into the program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/region_fields.h"

// Appends a region for every feature of the GeoJSON file at `path` (a FeatureCollection, one Feature
// or one bare geometry; Polygon and MultiPolygon geometries, holes honoured), in the file's order,
// each named by its property `nameField` under the rules of checkRegionName and unique among
// `names`; a bare geometry, which has no properties, is named after the file (its name without the
// folder and the last extension: "rhine.geojson" gives "rhine"). `where` is the option as given
// ("--polygons 'basins.json'"), which starts each region's origin. False on the first problem, with
// `problem` (without the option) naming the feature (its place from 1, and its name when it has one)
// and what is wrong; a fault in the JSON itself is named by its line and column.
bool readPolygonsFile(const std::string& path, const std::string& nameField, const std::string& where,
                      std::vector<Region>& regions, RegionNames& names, std::string& problem);

// Appends the AR6 regions `list` names ("NEU,MED", acronyms in either case, or "all"), each named by
// its acronym; `where` is the option as given. False with `problem` (without the option) for an
// empty, unknown or repeated acronym, or a name given before.
bool addAr6Regions(std::string_view list, const std::string& where, std::vector<Region>& regions, RegionNames& names,
                   std::string& problem);
