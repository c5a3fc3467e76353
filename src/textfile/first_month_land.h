// The whole grid's land and sea as the data file's first month shows them, for pictures of where
// a region lies. The land is laid out row-major: land[(row - 1) * 720 + (column - 1)], 1 for land.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Characters of a record that the land of its row is read from.
size_t landRecordReach();

// Sets the cells of grid row `row` (1..360) in `land` (360 x 720 cells) from the row's record of the
// first month, as it reads: 1 for every cell whose value is not the sea marker. A record that ends
// early or a field that is not a number leaves the whole row as sea: the picture is only a backdrop.
void markLandRow(std::vector<uint8_t>& land, int32_t row, std::string_view record);
