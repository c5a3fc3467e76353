/*
 * Each writer builds the picture's whole text in memory first and then hands it to writeNewFile,
 * so nothing is written until all of that text exists.
 */
#include "picture/picture_files.h"

#include "text/buffered_writer.h"

bool writeRegionSvg(const RegionData& region, const RegionMean& mean, const GridLandMask& mask, const std::string& path,
                    std::string& error) {
  return writeNewFile(path, regionSvgText(region, mean, mask), error);
}

// This overload computes the mean itself, for callers that write no mean files of their own.
bool writeRegionSvg(const RegionData& region, const GridLandMask& mask, const std::string& path, std::string& error) {
  return writeRegionSvg(region, computeRegionMean(region), mask, path, error);
}

bool writeOverviewSvg(const std::vector<RegionData>& regions, const GridLandMask& mask, const std::string& path,
                      std::string& error) {
  return writeNewFile(path, overviewSvgText(regions, mask), error);
}
