// The slabs a read is cut into, following the file's storage.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "netcdf/slab_plan.h"

namespace {

constexpr size_t kCap = size_t{64} << 20;

// The cells of a box of file rows and columns, one run a row, numbered on from `cell`.
void addBox(std::vector<NcFileRun>& runs, int64_t row, int64_t rows, int64_t column, int64_t columns, int64_t& cell) {
  for (int64_t r = row; r < row + rows; ++r) {
    runs.push_back({r, column, columns, cell, 1});
    cell += columns;
  }
}

NcStorage storage(size_t months, size_t rows, size_t columns, bool chunked, size_t ct = 1, size_t cy = 1, size_t cx = 1,
                  bool filtered = true) {
  NcStorage s;
  s.months = months;
  s.rows = rows;
  s.columns = columns;
  s.chunked = chunked;
  s.chunk[0] = ct;
  s.chunk[1] = cy;
  s.chunk[2] = cx;
  s.filtered = filtered;
  return s;
}

// Every wanted cell is in exactly one rect's runs, inside that rect, with its own number; with chunked
// storage no chunk is touched by two rects.
void expectSound(const NcStorage& s, const std::vector<NcFileRun>& wanted, const NcSlabPlan& plan, const char* name) {
  std::map<std::pair<int64_t, int64_t>, int64_t> expected, seen;
  for (const NcFileRun& run : wanted)
    for (int64_t j = 0; j < run.count; ++j) expected[{run.row, run.column + j}] = run.cell + j * run.step;
  std::map<std::pair<int64_t, int64_t>, size_t> chunkOwner;
  for (size_t r = 0; r < plan.rects.size(); ++r) {
    const NcRect& rect = plan.rects[r];
    ASSERT_GE(rect.monthsPerRead, 1u) << name;
    for (size_t i = rect.firstRun; i < rect.firstRun + rect.runCount; ++i) {
      const NcFileRun& run = plan.runs[i];
      ASSERT_GE(run.row, rect.row) << name;
      ASSERT_LT(run.row, rect.row + rect.rows) << name;
      ASSERT_GE(run.column, rect.column) << name;
      ASSERT_LE(run.column + run.count, rect.column + rect.columns) << name;
      for (int64_t j = 0; j < run.count; ++j) {
        ASSERT_TRUE(seen.emplace(std::make_pair(run.row, run.column + j), run.cell + j * run.step).second)
            << name << ": a cell in two runs";
      }
    }
    if (!s.chunked) continue;
    const int64_t cy = static_cast<int64_t>(s.chunk[1]), cx = static_cast<int64_t>(s.chunk[2]);
    for (int64_t ty = rect.row / cy; ty <= (rect.row + rect.rows - 1) / cy; ++ty)
      for (int64_t tx = rect.column / cx; tx <= (rect.column + rect.columns - 1) / cx; ++tx)
        ASSERT_TRUE(chunkOwner.emplace(std::make_pair(ty, tx), r).second) << name << ": a chunk read by two rects";
  }
  EXPECT_EQ(seen, expected) << name;
}

TEST(SlabPlan, AMonthAChunkIsReadMonthByMonthOverTheWantedBounds) {
  // The benchmark's box, 45N..30N and 10W..20E, on a 0.5-degree grid from the north.
  std::vector<NcFileRun> runs;
  int64_t cell = 0;
  addBox(runs, 90, 30, 340, 60, cell);
  const NcStorage s = storage(1488, 360, 720, true, 1, 360, 720);
  const NcSlabPlan plan = planSlabs(s, runs, kCap);
  EXPECT_EQ(plan.timeBlock, 1u);
  ASSERT_EQ(plan.rects.size(), 1u);
  const NcRect& r = plan.rects[0];
  EXPECT_EQ(std::make_tuple(r.row, r.rows, r.column, r.columns, r.monthsPerRead),
            std::make_tuple(int64_t{90}, int64_t{30}, int64_t{340}, int64_t{60}, size_t{1}));
  EXPECT_EQ(plan.cacheBytes, 0u);
  EXPECT_EQ(plan.bufferBytes, 30u * 60u * 4u);
  expectSound(s, runs, plan, "month chunks");
}

TEST(SlabPlan, ChunksOfWholeSeriesAreReadTileByTileWithAllTheirMonths) {
  std::vector<NcFileRun> runs;
  int64_t cell = 0;
  addBox(runs, 90, 30, 340, 60, cell);
  const NcStorage s = storage(1488, 360, 720, true, 1488, 12, 12);
  const NcSlabPlan plan = planSlabs(s, runs, kCap);
  EXPECT_EQ(plan.timeBlock, 1488u);
  // Rows 90..119 touch three rows of tiles; in each, columns 340..399 six neighbouring tiles, read
  // as one rect.
  ASSERT_EQ(plan.rects.size(), 3u);
  for (const NcRect& r : plan.rects) {
    EXPECT_EQ(r.monthsPerRead, 1488u);
    EXPECT_EQ(r.column, 340);
    EXPECT_EQ(r.columns, 60);
  }
  EXPECT_EQ(plan.rects[0].row, 90);
  EXPECT_EQ(plan.rects[0].rows, 6);  // rows 90..95 of the tile row 84..95
  EXPECT_EQ(plan.rects[2].rows, 12);
  EXPECT_EQ(plan.cacheBytes, 0u);
  expectSound(s, runs, plan, "series chunks");

  // Under a tighter memory bound the tiles of a row are read apart, and one tile that alone exceeds it
  // in fewer months, its chunk kept in the cache between reads.
  const size_t tileBytes = 1488 * 12 * 12 * 4;
  const NcSlabPlan tight = planSlabs(s, runs, tileBytes);
  EXPECT_GT(tight.rects.size(), 3u);
  EXPECT_LE(tight.bufferBytes, tileBytes);
  for (const NcRect& r : tight.rects) EXPECT_EQ(r.monthsPerRead, 1488u);
  EXPECT_EQ(tight.cacheBytes, 0u);
  expectSound(s, runs, tight, "series chunks, tight");
  const NcSlabPlan tighter = planSlabs(s, runs, 100000);
  EXPECT_EQ(tighter.rects.size(), 3u * 6u);
  for (const NcRect& r : tighter.rects) EXPECT_LT(r.monthsPerRead, 1488u);
  EXPECT_EQ(tighter.cacheBytes, 1488u * 12 * 12 * 4);
  EXPECT_EQ(tighter.cacheChunks, 1u);
  EXPECT_LE(tighter.bufferBytes, 100000u);
  expectSound(s, runs, tighter, "series chunks, tighter");
}

TEST(SlabPlan, ContiguousStorageIsReadOverTheBoundsOrInBandsWhereTheyHoldMostlyUnwantedCells) {
  const NcStorage s = storage(1488, 360, 720, false);
  std::vector<NcFileRun> one;
  int64_t cell = 0;
  addBox(one, 90, 30, 340, 60, cell);
  NcSlabPlan plan = planSlabs(s, one, kCap);
  EXPECT_EQ(plan.timeBlock, 1u);
  ASSERT_EQ(plan.rects.size(), 1u);
  EXPECT_EQ(plan.rects[0].rows * plan.rects[0].columns, 30 * 60);
  expectSound(s, one, plan, "one box");

  // Two small boxes far apart: one band each, not the rectangle between them.
  std::vector<NcFileRun> two;
  cell = 0;
  addBox(two, 10, 5, 10, 5, cell);
  addBox(two, 300, 5, 600, 5, cell);
  plan = planSlabs(s, two, kCap);
  ASSERT_EQ(plan.rects.size(), 2u);
  EXPECT_EQ(plan.rects[0].rows * plan.rects[0].columns + plan.rects[1].rows * plan.rects[1].columns, 50);
  expectSound(s, two, plan, "two boxes");

  // Neighbouring rows with a few cells each stay one read.
  std::vector<NcFileRun> scattered;
  cell = 0;
  for (int64_t r = 100; r < 110; ++r) {
    scattered.push_back({r, 200 + r, 3, cell, 1});
    cell += 3;
  }
  plan = planSlabs(s, scattered, kCap);
  EXPECT_EQ(plan.rects.size(), 1u);
  expectSound(s, scattered, plan, "scattered");
}

TEST(SlabPlan, EveryCellOnceAndEveryChunkOnceWhateverTheRequestAndStorage) {
  // Requests that cross tiles and each other's rows, with runs that count backwards (columns east to
  // west), over storages of every kind.
  std::vector<NcFileRun> runs;
  int64_t cell = 0;
  addBox(runs, 0, 3, 0, 720, cell);
  addBox(runs, 50, 17, 5, 30, cell);
  addBox(runs, 50, 17, 700, 20, cell);
  for (int64_t r = 120; r < 360; r += 7) {
    runs.push_back({r, (r * 37) % 700, 1 + r % 19, cell + r % 19, -1});
    cell += 1 + r % 19;
  }
  const NcStorage storages[] = {
      storage(24, 360, 720, false),
      storage(24, 360, 720, true, 1, 360, 720),
      storage(24, 360, 720, true, 24, 16, 16),
      storage(24, 360, 720, true, 12, 90, 180),
      storage(24, 360, 720, true, 5, 7, 11, false),
      storage(24, 360, 720, true, 24, 1, 720),
  };
  for (const NcStorage& s : storages) {
    for (size_t cap : {kCap, size_t{4096}}) {
      const NcSlabPlan plan = planSlabs(s, runs, cap);
      expectSound(s, runs, plan, "mixed");
      if (!s.filtered) {
        EXPECT_EQ(plan.cacheBytes, 0u);
      }
    }
  }
}

}  // namespace
