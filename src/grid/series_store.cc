#include "grid/series_store.h"

#include <algorithm>

#include "grid/missing_value.h"

namespace {

// Cells a block holds: large blocks keep the allocations few, small enough that a run of a few cells
// takes little more memory than its values.
constexpr int64_t kCellsPerBlock = 256;

float* seriesOfStore(void* store, int64_t cell) { return seriesOf(*static_cast<SeriesStore*>(store), cell); }

}  // namespace

void startSeriesStore(SeriesStore& store, int64_t cells, int64_t months) {
  const ValuePacking* const packing = store.packing;
  store = SeriesStore{};
  store.packing = packing;
  store.months = months;
  store.series.assign(static_cast<size_t>(cells), nullptr);
}

float* seriesOf(SeriesStore& store, int64_t cell) {
  float*& series = store.series[static_cast<size_t>(cell)];
  if (series != nullptr) return series;
  if (store.leftInBlock == 0) {
    const int64_t cells = std::min<int64_t>(kCellsPerBlock, static_cast<int64_t>(store.series.size()));
    store.blocks.push_back(std::make_unique_for_overwrite<float[]>(static_cast<size_t>(cells * store.months)));
    store.next = store.blocks.back().get();
    store.leftInBlock = cells;
  }
  series = store.next;
  std::fill(series, series + store.months, MISSING_VALUE);
  store.next += store.months;
  --store.leftInBlock;
  return series;
}

SeriesStoreRef storeRef(SeriesStore& store) { return {seriesOfStore, &store}; }
