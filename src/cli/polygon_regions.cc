/*
 * Turns GeoJSON features or chosen AR6 regions into polygon Regions and appends them to the
 * caller's list. Each name is recorded in the shared RegionNames, so a clash with regions from
 * other options is caught. Both functions stop at the first problem, and regions appended before
 * it stay in the list.
 */
#include "cli/polygon_regions.h"

#include <cstring>
#include <filesystem>

#include "cli/input_file.h"
#include "polygon/ar6_regions.h"
#include "polygon/geojson.h"

bool readPolygonsFile(const std::string& path, const std::string& nameField, const std::string& where,
                      std::vector<Region>& regions, RegionNames& names, std::string& problem) {
  std::string text;
  // A GeoJSON file may be one line of hundreds of megabytes: only its size is limited.
  if (!readInputFile(path, InputLines::Any, text, problem)) return false;
  std::vector<GeoJsonFeature> features;
  if (!readGeoJson(text, nameField, features, problem)) return false;
  if (features.empty()) {
    problem = "the file holds no feature";
    return false;
  }
  // The count is checked against the regions already held before any feature is added. A file that
  // would pass kMostRegions is therefore refused whole.
  if (regions.size() + features.size() > kMostRegions) {
    problem = "it holds " + std::to_string(features.size()) +
              " features; with the regions before them that is more "
              "than " +
              std::to_string(kMostRegions) + ", the most a run takes; split them over several runs";
    return false;
  }
  for (GeoJsonFeature& feature : features) {
    // A bare geometry has no properties, so it takes the file's stem: "basins/rhine.geojson" gives
    // "rhine".
    if (feature.bare) {
      feature.name = std::filesystem::path(path).stem().string();
      feature.hasName = true;
    }
    const std::string label = feature.bare ? "the geometry, named after the file" : featureLabel(feature);
    if (!feature.hasName) {
      problem = label + ": " + feature.nameProblem + "; --name-field names the property that names the regions";
      return false;
    }
    Region region;
    region.kind = RegionKind::Polygon;
    region.name = feature.name;
    // The origin uses the plain path, while the name claim uses `where`, the option as typed. A
    // repeated name is therefore reported against the option.
    region.origin = path + " feature " + std::to_string(feature.number);
    // The name is checked before it is claimed, so an invalid name is never recorded in `names`.
    if (!checkRegionName(region.name, problem) ||
        !claimRegionName(names, region.name, where + " feature " + std::to_string(feature.number), problem)) {
      problem = label + ": " + problem;
      return false;
    }
    region.shape = std::move(feature.shape);
    region.source.file = path;
    region.source.feature = static_cast<int64_t>(feature.number);
    region.source.nameField = nameField;
    regions.push_back(std::move(region));
  }
  return true;
}

bool addAr6Regions(std::string_view list, const std::string& where, std::vector<Region>& regions, RegionNames& names,
                   std::string& problem) {
  std::vector<Ar6Region> chosen;
  if (!selectAr6Regions(list, chosen, problem)) return false;
  for (Ar6Region& ar6 : chosen) {
    Region region;
    region.kind = RegionKind::Polygon;
    region.name = ar6.acronym;
    region.origin = "--ar6";
    // Acronyms go through no checkRegionName, only the clash check. Every one shares `where`,
    // since one option names them all.
    if (!claimRegionName(names, region.name, where, problem)) return false;
    region.shape = std::move(ar6.shape);
    region.source.acronym = ar6.acronym;
    region.source.fullName = ar6.name;
    regions.push_back(std::move(region));
  }
  return true;
}
