// The start of a region's file names, made from its name: names are free text, file names are not. A
// name of letters, digits, '_', '-' and '.' alone is its own stem; in any other name, each stretch of
// characters that a file system or a shell treats specially (blanks, quotes, slashes, '*', '$', '(',
// ...) becomes one '_', while letters of any script stay. A stem that another region's stem already
// is (regardless of letter case, since some file systems do not tell them apart), that a name of the
// run's own files or of a device takes (overview, manifest, table; con, nul, com1, ...), or that
// would make another region's file (a stem ending in '.mean') gets a suffix: "-2", "-3", ... (after a
// device's name: "con-2.x").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "regions/region.h"

// The stem `name` gives before any suffix.
std::string plainFileStem(std::string_view name);

// Gives every region its stem, in the order of the regions.
void assignFileStems(std::vector<Region>& regions);
