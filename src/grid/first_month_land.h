// The whole grid's land and sea as the data file's first month shows them, for pictures of where
// a region lies.
#pragma once

#include <cstdint>
#include <vector>

// Reads the first 360 records of the open data file `fd` from its current position and sets
// land[(row - 1) * 720 + (column - 1)] to 1 for every cell whose value is not the sea marker. A record
// that ends early or a field that is not a number counts as sea there. False when the file ends first.
bool readFirstMonthLand(int fd, std::vector<uint8_t>& land);
