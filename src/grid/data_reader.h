#pragma once

#include "driver/run_state.h"

// Reads the box of every month of the span from the data file into cellValues, sets cellsSaved to 0
// and closes the data file. A premature end of the file or a bad value in the box ends the run here.
void readGridWindow(RunState& state);

// Gives back the memory readGridWindow took for cellValues. The program holds it for the whole run;
// tests that read several windows in one process use this.
void releaseCellValues(CellValues& cells);
