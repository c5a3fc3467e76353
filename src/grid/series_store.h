// The values of a pass over a file that is read cell by cell (netCDF): one series per wanted cell, made
// only for the cells that have a value, all in a few large blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "grid/cell_request.h"
#include "grid/cell_values.h"

struct SeriesStore {
  int64_t months = 0;
  std::vector<float*> series;  // per wanted cell: its months, or null when it has no value
  std::vector<std::unique_ptr<float[]>> blocks;
  float* next = nullptr;  // the next free series of the last block
  int64_t leftInBlock = 0;
  const ValuePacking* packing = nullptr;  // the values are stored packed (see ValuePacking)
};

// A store for `cells` cells of `months` months each, its values stored with the packing it has.
void startSeriesStore(SeriesStore& store, int64_t cells, int64_t months);

// The series of cell `cell`, made on first use with every month missing.
float* seriesOf(SeriesStore& store, int64_t cell);

// The store as a reader is handed it.
SeriesStoreRef storeRef(SeriesStore& store);

// The series of a cell that has values, as the writers take it (month k at [k]).
inline CellSeries storedSeries(const SeriesStore& store, int64_t cell) {
  return {nullptr, store.series[cell], 1, store.packing};
}
