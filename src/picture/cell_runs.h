// Grid cells drawn as few shapes: each row's runs of neighbouring cells of one paint become one
// rectangle, and all rectangles of a paint one path. A whole globe of cells stays a small file and
// draws quickly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// `paint` holds rows x columns cells, row by row; paint 0 is left undrawn, paint p > 0 is filled
// with colours[p]. The paths are in cell units, (0,0) the first cell's north-west corner: the caller
// places and scales them.
void appendCellRuns(std::string& out, const std::vector<uint8_t>& paint, int32_t columns, int32_t rows,
                    const std::vector<const char*>& colours);
