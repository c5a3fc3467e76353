// The region's monthly figures of drought and wetness as a table, for papers and reports.
#include "writers/region_mean_files.h"

#include "picture/svg_text.h"
#include "text/buffered_writer.h"

// Every figure in the fewest digits that read back as the figure computed, so the table loses
// nothing. A share is of the weighted area of the land cells with a value that month; the valid area
// is that area's share of the weighted area of all the region's land cells.
void appendRegionStatsRows(std::string& out, const RegionMean& mean, std::string_view rowPrefix) {
  out.reserve(out.size() + static_cast<size_t>(mean.monthCount) * (160 + rowPrefix.size()));
  for (int64_t k = 0; k < mean.monthCount; ++k) {
    appendMonthRowHead(out, rowPrefix, mean.yrmin, k);
    const double valueWeight = mean.valueWeight[k];
    if (mean.cells[k] > 0) appendShortest(out, mean.mean[k]);
    out.push_back(',');
    for (const std::vector<double>& classWeight : mean.classWeight) {
      if (mean.cells[k] > 0) appendShortest(out, 100.0 * classWeight[k] / valueWeight);
      out.push_back(',');
    }
    if (mean.landWeight > 0) appendShortest(out, 100.0 * valueWeight / mean.landWeight);
    out.push_back(',');
    appendInt(out, mean.cells[k]);
    out.push_back('\n');
  }
}

std::string regionStatsCsvText(const RegionMean& mean) {
  std::string out(kRegionStatsCsvHeader);
  out.push_back('\n');
  appendRegionStatsRows(out, mean, {});
  return out;
}

bool writeRegionStatsCsv(const RegionMean& mean, const std::string& path, std::string& error) {
  return writeNewFile(path, regionStatsCsvText(mean), error);
}
