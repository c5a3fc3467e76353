// The region's mean as a table, the numbers behind the chart's thin line.
#include <cmath>

#include "picture/picture_files.h"
#include "picture/svg_text.h"

// Four decimals: the data file's values have two, and the mean of many cells is finer than that.
void appendRegionMeanRows(std::string& out, const RegionMean& mean, std::string_view rowPrefix) {
  out.reserve(out.size() + static_cast<size_t>(mean.monthCount) * (24 + rowPrefix.size()));
  for (int64_t k = 0; k < mean.monthCount; ++k) {
    out.append(rowPrefix);
    appendInt(out, mean.firstYear + k / 12);
    out.push_back(',');
    appendInt(out, k % 12 + 1);
    out.push_back(',');
    if (std::isfinite(mean.mean[k])) appendFixed(out, mean.mean[k], 4);
    out.push_back(',');
    appendInt(out, mean.cells[k]);
    out.push_back('\n');
  }
}

std::string regionMeanCsvText(const RegionMean& mean) {
  std::string out(kRegionMeanCsvHeader);
  out.push_back('\n');
  appendRegionMeanRows(out, mean, {});
  return out;
}
