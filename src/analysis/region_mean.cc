#include "analysis/region_mean.h"

#include "grid/missing_value.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The missing marker as hundredths: -99.99 is -9999 of them.
constexpr int16_t kMissingHundredths = -9999;

struct RowGroup {
  int64_t first;  // among the land cells
  int64_t end;
  double weight;
};

// Neighbouring land cells of one grid row with the same cover are weighted alike, so each month's sum
// is taken group by group.
std::vector<RowGroup> rowGroups(const RegionData& region, const std::vector<int64_t>& land) {
  std::vector<RowGroup> groups;
  for (int64_t i = 0; i < static_cast<int64_t>(land.size()); ++i) {
    const RegionCell& cell = region.cells[land[i]];
    if (groups.empty() || region.cells[land[groups.back().first]].row != cell.row ||
        region.cells[land[groups.back().first]].cover != cell.cover)
      groups.push_back({i, i, cellWeight(region, cell)});
    groups.back().end = i + 1;
  }
  return groups;
}

// The land cells' series as the reader hands them over: hundredths in one block, a month's values of
// all cells in one stretch of it. Then each cell lies at its own offset from the start of every
// month, and the month's sums are integer sums. Returns the block's start, the lowest of the cells'
// series, with `offsets` set; null when the series are held otherwise.
const int16_t* sharedBlock(const RegionData& region, const std::vector<int64_t>& land, int64_t& stride,
                           std::vector<int64_t>& offsets) {
  if (land.empty()) return nullptr;
  const CellSeries& first = region.cells[land[0]].series;
  if (first.hundredths == nullptr) return nullptr;
  uintptr_t base = reinterpret_cast<uintptr_t>(first.hundredths);
  for (const int64_t i : land) {
    const CellSeries& s = region.cells[i].series;
    if (s.hundredths == nullptr || s.stride != first.stride) return nullptr;
    base = std::min(base, reinterpret_cast<uintptr_t>(s.hundredths));
  }
  // Every cell's month within one month's stretch of the block, or the series are not one block.
  offsets.resize(land.size());
  for (size_t i = 0; i < land.size(); ++i) {
    offsets[i] = static_cast<int64_t>((reinterpret_cast<uintptr_t>(region.cells[land[i]].series.hundredths) - base) /
                                      sizeof(int16_t));
    if (offsets[i] >= first.stride) return nullptr;
  }
  stride = first.stride;
  return reinterpret_cast<const int16_t*>(base);
}

// `monthValues(k)` gives the land cells' values of month k side by side.
template <typename MonthValues>
void sumHundredths(MonthValues monthValues, const std::vector<RowGroup>& groups, RegionMean& out,
                   std::vector<double>& cellSum, std::vector<int64_t>& cellCount) {
  const size_t n = cellSum.size();
  // 32 bits hold a cell's sum over 65535 months of the largest hundredths.
  std::vector<int32_t> sums(n, 0);
  std::vector<int32_t> counts(n, 0);
  int32_t* const sum = sums.data();
  int32_t* const count = counts.data();
  constexpr auto bound = kAreaClassBound;
  for (int64_t k = 0; k < out.monthCount; ++k) {
    const int16_t* const month = monthValues(k);
    double weighted = 0;
    double weights = 0;
    std::array<double, kAreaClassCount> classes{};
    int32_t cells = 0;
    for (const RowGroup& g : groups) {
      int32_t rowSum = 0;
      int32_t rowCount = 0;
      // Cells per class; the missing marker lies below every lower bound, so those count only values.
      int32_t in[kAreaClassCount] = {};
      for (int64_t i = g.first; i < g.end; ++i) {
        const int32_t v = month[i];
        const int32_t has = v != kMissingHundredths;
        const int32_t value = has ? v : 0;
        rowSum += value;
        rowCount += has;
        sum[i] += value;
        count[i] += has;
        in[0] += has & (v <= bound[0]);
        in[1] += has & (v <= bound[1]);
        in[2] += has & (v <= bound[2]);
        in[3] += v >= bound[3];
        in[4] += v >= bound[4];
        in[5] += v >= bound[5];
      }
      weighted += g.weight * rowSum;
      weights += g.weight * rowCount;
      for (int c = 0; c < kAreaClassCount; ++c) classes[c] += g.weight * in[c];
      cells += rowCount;
    }
    out.cells[k] = cells;
    out.valueWeight[k] = weights;
    for (int c = 0; c < kAreaClassCount; ++c) out.classWeight[c][k] = classes[c];
    if (cells > 0) out.mean[k] = weighted / weights / 100.0;
  }
  for (size_t i = 0; i < n; ++i) {
    cellSum[i] = sums[i] / 100.0;
    cellCount[i] = counts[i];
  }
}

void sumAnySeries(const RegionData& region, const std::vector<int64_t>& land, const std::vector<RowGroup>& groups,
                  RegionMean& out, std::vector<double>& cellSum, std::vector<int64_t>& cellCount) {
  for (int64_t k = 0; k < out.monthCount; ++k) {
    double weighted = 0;
    double weights = 0;
    std::array<double, kAreaClassCount> classes{};
    int32_t cells = 0;
    double valueWeight = 0;
    for (const RowGroup& g : groups) {
      // The shares of area are counted group by group, as the hundredths are, so that a share of all
      // cells comes out as exactly 100.
      int32_t rowCount = 0;
      int32_t in[kAreaClassCount] = {};
      for (int64_t i = g.first; i < g.end; ++i) {
        const float v = static_cast<float>(seriesValue(region.cells[land[i]].series, k));
        if (v == MISSING_VALUE || !std::isfinite(v)) continue;
        weighted += g.weight * v;
        weights += g.weight;
        ++rowCount;
        for (int c = 0; c < kAreaClassCount; ++c) {
          const double bound = kAreaClassBound[c] / 100.0;
          in[c] += areaClassBelow(c) ? v <= bound : v >= bound;
        }
        cellSum[i] += v;
        ++cellCount[i];
      }
      valueWeight += g.weight * rowCount;
      for (int c = 0; c < kAreaClassCount; ++c) classes[c] += g.weight * in[c];
      cells += rowCount;
    }
    out.cells[k] = cells;
    out.valueWeight[k] = valueWeight;
    for (int c = 0; c < kAreaClassCount; ++c) out.classWeight[c][k] = classes[c];
    if (cells > 0) out.mean[k] = weighted / weights;
  }
}

}  // namespace

RegionMean computeRegionMean(const RegionData& region) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  RegionMean out;
  out.yrmin = region.yrmin;
  out.monthCount = static_cast<int64_t>(region.yearCount) * 12;
  out.mean.assign(out.monthCount, kNaN);
  out.cells.assign(out.monthCount, 0);
  out.valueWeight.assign(out.monthCount, 0.0);
  for (std::vector<double>& weights : out.classWeight) weights.assign(out.monthCount, 0.0);
  out.cellMean.assign(region.cells.size(), kNaN);

  std::vector<int64_t> land;
  for (size_t i = 0; i < region.cells.size(); ++i) {
    const CellSeries& s = region.cells[i].series;
    if (keptCell(region.cells[i]) && (s.hundredths != nullptr || s.values != nullptr))
      land.push_back(static_cast<int64_t>(i));
  }
  out.landCells = static_cast<int64_t>(land.size());
  const std::vector<RowGroup> groups = rowGroups(region, land);
  for (const RowGroup& g : groups) out.landWeight += g.weight * static_cast<double>(g.end - g.first);
  std::vector<double> cellSum(land.size(), 0.0);
  std::vector<int64_t> cellCount(land.size(), 0);

  int64_t stride = 0;
  std::vector<int64_t> offsets;
  const int16_t* const block = sharedBlock(region, land, stride, offsets);
  if (block == nullptr || out.monthCount > 65535) {
    sumAnySeries(region, land, groups, out, cellSum, cellCount);
  } else if (std::all_of(offsets.begin(), offsets.end(), [&](const int64_t& o) { return o == &o - offsets.data(); })) {
    // The cells side by side, as a box read alone has them.
    sumHundredths([&](int64_t k) { return block + k * stride; }, groups, out, cellSum, cellCount);
  } else {
    // The cells apart, among those of other regions: each month's values are first copied side by
    // side, a run of neighbouring cells at a time, so the sums run over one stretch as above. All 46
    // AR6 regions over 1901-2016: 0.4 s so, 0.9 s looking each value up (bench/NOTES.md).
    const std::vector<PlaceRun> runs = placeRuns(offsets);
    std::vector<int16_t> side(offsets.size());
    sumHundredths(
        [&](int64_t k) {
          copyRuns(block + k * stride, runs, side.data());
          return static_cast<const int16_t*>(side.data());
        },
        groups, out, cellSum, cellCount);
  }

  for (size_t i = 0; i < land.size(); ++i)
    if (cellCount[i] > 0) out.cellMean[land[i]] = cellSum[i] / static_cast<double>(cellCount[i]);
  return out;
}
