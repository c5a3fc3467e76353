// Stub until the time-series file is built: no cell is written.
#include "output/cell_blocks.h"

void writeCellBlocks(RunState&) {}
