// The region's mean as a table, the numbers behind the chart's thin line.
#include <cmath>

#include "writers/region_mean_files.h"

#include "picture/svg_text.h"
#include "text/buffered_writer.h"

void appendMonthRowHead(std::string& out, std::string_view rowPrefix, int32_t yrmin, int64_t month) {
  out.append(rowPrefix);
  appendInt(out, yrmin + month / 12);
  out.push_back(',');
  appendInt(out, month % 12 + 1);
  out.push_back(',');
}

// Four decimals: the data file's values have two, and the mean of many cells is finer than that.
void appendRegionMeanRows(std::string& out, const RegionMean& mean, std::string_view rowPrefix) {
  out.reserve(out.size() + static_cast<size_t>(mean.monthCount) * (24 + rowPrefix.size()));
  for (int64_t k = 0; k < mean.monthCount; ++k) {
    appendMonthRowHead(out, rowPrefix, mean.yrmin, k);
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

bool writeRegionMeanCsv(const RegionMean& mean, const std::string& path, std::string& error) {
  return writeNewFile(path, regionMeanCsvText(mean), error);
}
