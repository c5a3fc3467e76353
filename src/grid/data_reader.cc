// Stub until the reader is built: closes the data file without reading it.
#include "grid/data_reader.h"

void readGridWindow(RunState& state) {
  state.cellsSaved = 0;
  closeDataFile(state.files);
}
