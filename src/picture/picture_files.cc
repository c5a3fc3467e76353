#include "picture/picture_files.h"

#include "extract/text_file.h"

namespace {

bool writeWhole(const std::string& text, const std::string& path, std::string& error) {
  TextFile file;
  if (!createTextFile(file, path)) {
    error = textFileError(file);
    return false;
  }
  appendText(file, text);
  if (!closeTextFile(file)) {
    error = textFileError(file);
    return false;
  }
  return true;
}

}  // namespace

bool writeRegionSvg(const RegionData& region, const RegionMean& mean, const GridLandMask& mask,
                    const std::string& path, std::string& error) {
  return writeWhole(regionSvgText(region, mean, mask), path, error);
}

bool writeRegionSvg(const RegionData& region, const GridLandMask& mask, const std::string& path, std::string& error) {
  return writeRegionSvg(region, computeRegionMean(region), mask, path, error);
}

bool writeOverviewSvg(const std::vector<RegionData>& regions, const GridLandMask& mask, const std::string& path,
                      std::string& error) {
  return writeWhole(overviewSvgText(regions, mask), path, error);
}

bool writeRegionMeanCsv(const RegionMean& mean, const std::string& path, std::string& error) {
  return writeWhole(regionMeanCsvText(mean), path, error);
}

bool writeRegionMeanCsv(const RegionData& region, const std::string& path, std::string& error) {
  return writeRegionMeanCsv(computeRegionMean(region), path, error);
}
