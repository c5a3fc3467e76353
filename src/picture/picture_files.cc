#include "picture/picture_files.h"

#include "text/buffered_writer.h"

bool writeRegionSvg(const RegionData& region, const RegionMean& mean, const GridLandMask& mask,
                    const std::string& path, std::string& error) {
  return writeNewFile(path, regionSvgText(region, mean, mask), error);
}

bool writeRegionSvg(const RegionData& region, const GridLandMask& mask, const std::string& path, std::string& error) {
  return writeRegionSvg(region, computeRegionMean(region), mask, path, error);
}

bool writeOverviewSvg(const std::vector<RegionData>& regions, const GridLandMask& mask, const std::string& path,
                      std::string& error) {
  return writeNewFile(path, overviewSvgText(regions, mask), error);
}

bool writeRegionMeanCsv(const RegionMean& mean, const std::string& path, std::string& error) {
  return writeNewFile(path, regionMeanCsvText(mean), error);
}

bool writeRegionMeanCsv(const RegionData& region, const std::string& path, std::string& error) {
  return writeRegionMeanCsv(computeRegionMean(region), path, error);
}

bool writeRegionStatsCsv(const RegionMean& mean, const std::string& path, std::string& error) {
  return writeNewFile(path, regionStatsCsvText(mean), error);
}
