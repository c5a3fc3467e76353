// The extraction's data flow: the regions are laid on the grid, one layout of cells for all of them;
// one pass over the data file reads those cells; then each region's files are written from the values
// in memory into a stage folder, which is moved into place when all succeeded.
#include "cli/extract_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/data_file.h"
#include "cli/progress.h"
#include "extract/manifest.h"
#include "extract/read_failure.h"
#include "extract/region.h"
#include "extract/staged_files.h"
#include "grid/data_reader.h"
#include "grid/first_month_land.h"
#include "netcdf/netcdf_module.h"
#include "output/year_line.h"
#include "picture/picture_files.h"
#include "picture/region_mean.h"
#include "text/buffered_writer.h"

namespace {

// The stored values of a run beyond this go to a file (see CellValues::spillAbove), so that a run of
// many regions stays within 128 MB: the 46 AR6 regions over 1901-2016 store 186 MB of values.
constexpr size_t kSpillAbove = size_t{64} << 20;

// Whether keeping the values in a file makes the run smaller: each region's writers then take a copy
// of its own values, so it pays only when the largest region reads less than half of the pass's
// cells. The whole globe alone would copy all of them for the same peak: as TSF and XY over
// 1901-2016 it takes 1.35 s so, 2.2 s through the file (medians of 6 alternated rounds).
bool spillPays(const std::vector<Region>& regions, const ReadLayout& layout) {
  int64_t largest = 0;
  for (const Region& region : regions) largest = std::max<int64_t>(largest, region.cellsDefined);
  return largest * 2 < layout.valueCount;
}

// Writes `text` to standard output (1) or standard error (2); the failure, when it fails.
std::string say(int fd, std::string_view text) {
  BufferedWriter stream;
  attachWriter(stream, fd, fd == 1 ? "standard output" : "standard error", text.size() + 1);
  append(stream, text);
  return flush(stream) ? std::string() : writerError(stream);
}

int usageFailure(const std::string& message) {
  say(2, "gridsifter extract: " + message + "\nTry 'gridsifter extract --help' for usage.\n");
  return 1;
}

// A failure once files may exist: the stage goes with the caller's StagedFiles, the report stays.
int runFailure(const std::string& message) {
  say(2, "gridsifter extract: " + message + "\n");
  return 2;
}

// The tags of the text data file's header and list lines.
LineTags dataFileTags() {
  LineTags tags;
  assign(tags.dataSet, "scPDSI.dat.");
  assign(tags.lastYear, "2016");
  assign(tags.recordFormat, "RFMT=(1x,i4,12f6.2)");
  return tags;
}

std::vector<std::string> plannedNames(const ExtractOptions& options, const std::vector<Region>& regions) {
  std::vector<std::string> names;
  for (const Region& region : regions) {
    for (size_t f = 0; f < kOutputFormats.size(); ++f) {
      if (options.formats[f]) names.push_back(region.name + std::string(kOutputFormats[f].suffix));
    }
  }
  if (options.formats[kSvgFormat]) names.push_back("overview.svg");
  names.push_back("manifest.json");
  return names;
}

int64_t fileSize(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

Manifest manifestHead(const ExtractOptions& options, const std::string& dataPath, const struct stat& data) {
  Manifest manifest;
  manifest.version = kProgramVersion;
  manifest.commandLine = options.commandLine;
  manifest.dataPath = dataPath;
  manifest.dataSize = data.st_size;
  manifest.dataModified = isoUtc(data.st_mtim.tv_sec);
  manifest.firstYear = options.firstYear;
  manifest.lastYear = options.lastYear;
  return manifest;
}

int extract(const ExtractOptions& options) {
  // The regions on the grid; a box without any cell centre is the user's to fix.
  const Grid grid = kDataFileGrid;
  const OwnedGridAxes axes = gridAxes(grid);
  std::vector<Region> regions = options.regions;
  std::string error;
  for (Region& region : regions) {
    if (!resolveRegion(region, grid, axes.view(), error)) return usageFailure(error);
  }

  std::string dataPath;
  if (!findDataFile(options, dataPath, error)) return runFailure(error);
  // A run that writes netCDF needs the module: it is loaded now, not after the pass.
  if (options.formats[kNetcdfFormat] && loadNetcdfModule(error) == nullptr) return runFailure(error);
  const int32_t yearCount = options.lastYear - options.firstYear + 1;
  const int64_t recordsToSkip = int64_t{options.firstYear - kFirstDataYear} * kRecordsPerYear;
  if (options.dryRun) {
    std::string text;
    for (const Region& region : regions) text += resolutionText(region, grid, axes.view()) + "\n";
    error = say(1, text);
    return error.empty() ? 0 : runFailure(error);
  }

  struct stat dataStatus;
  const int fd = openDataFile(dataPath, dataStatus, error);
  if (fd < 0) return runFailure(error);
  struct DataFd {
    int fd;
    ~DataFd() { close(fd); }
  } const dataFd{fd};

  StagedFiles staged;
  if (!openStage(staged, options.outDir, error)) return runFailure(error);
  planStagedNames(staged, plannedNames(options, regions));

  // The pictures show each region against the land of the data file's first month.
  GridLandMask mask;
  if (options.formats[kSvgFormat]) {
    std::string maskError;
    const int maskFd = openDataFile(dataPath, dataStatus, maskError);
    if (maskFd < 0) return runFailure(maskError);
    const bool complete = readFirstMonthLand(maskFd, mask.land);
    close(maskFd);
    if (!complete) return runFailure("the data file " + dataPath + " ends within its first month");
  }

  // One pass over the data file for every region. Values beyond what a run should hold go to an
  // unnamed file in the stage folder, which the system keeps in its file cache, where that pays.
  const ReadLayout layout = layoutForRegions(regions, grid);
  CellValues cells;
  const int stageFd = spillPays(regions, layout) ? open(staged.stageDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  cells.spillFolder = stageFd;
  cells.spillAbove = kSpillAbove;
  Progress progress = startProgress(!options.quiet && isatty(2) != 0, dataPath,
                                    std::min<int64_t>(dataStatus.st_size, (recordsToSkip + int64_t{yearCount} * kRecordsPerYear) * kRecordLength));
  const ReadOutcome outcome = readCells(
      fd, layout, recordsToSkip, yearCount, cells,
      [&](const CellValues& read, std::vector<LaterMonths>& later) { chooseKeptCells(regions, read, later); },
      [&](int64_t bytes) { reportProgress(progress, bytes); });
  endProgress(progress);
  if (stageFd >= 0) close(stageFd);
  if (outcome.kind != ReadOutcome::Kind::Done) return runFailure(describeReadFailure(outcome, dataPath, regions));

  // Each region's files, from the values in memory.
  RunInfo info;
  info.version = kProgramVersion;
  info.commandLine = options.commandLine;
  info.dataFile = dataPath;
  info.dataFileSize = dataStatus.st_size;
  info.createdUtc = isoUtc(std::time(nullptr));
  Manifest manifest = manifestHead(options, dataPath, dataStatus);
  const LineTags tags = dataFileTags();
  const YearLines lines = prepareYearLines(options.firstYear, yearCount);
  const int deflate = options.ncDeflate < 0 ? kDefaultNetcdfDeflate : options.ncDeflate;
  std::vector<RegionData> pictured;
  RegionSeries own;  // the region's values, when the run keeps them in a file
  std::string summary;
  for (Region& region : regions) {
    RegionData data = regionData(region, cells, grid, axes.view(), options.firstYear, yearCount);
    if (cells.spilled) takeRegionSeries(data, cells, own);
    region.cellsSaved = static_cast<int32_t>(std::count_if(data.cells.begin(), data.cells.end(), keptCell));
    ManifestRegion entry = manifestRegion(data, region.cellsSaved);
    std::optional<RegionMean> mean;
    const RegionOutput out{data, info, tags, lines, mask, deflate, &mean};
    for (size_t f = 0; f < kOutputFormats.size(); ++f) {
      if (!options.formats[f]) continue;
      const std::string name = region.name + std::string(kOutputFormats[f].suffix);
      if (!kOutputFormats[f].write(out, stagedPath(staged, name), error)) return runFailure(error);
      // A format may write nothing for a region (netCDF for a region without any cell).
      if (const int64_t size = fileSize(stagedPath(staged, name)); size >= 0) entry.files.push_back({name, size});
    }
    manifest.regions.push_back(std::move(entry));
    if (region.cellsSaved == 0) {
      error = say(2, "gridsifter extract: warning: region " + region.name + " " + data.noLandWarning + "\n");
      if (!error.empty()) return runFailure(error);
    }
    summary += region.name + ": " + std::to_string(region.cellsDefined) + " cells defined, " +
               std::to_string(region.cellsSaved) + " saved\n";
    if (options.formats[kSvgFormat]) {
      // The overview draws where the regions are; their values stay behind (the next region's copy
      // takes the place of this one's).
      for (RegionCell& cell : data.cells) cell.series = CellSeries{nullptr, nullptr, 0};
      pictured.push_back(std::move(data));
    }
  }
  if (options.formats[kSvgFormat] && !writeOverviewSvg(pictured, mask, stagedPath(staged, "overview.svg"), error)) {
    return runFailure(error);
  }
  if (!writeManifest(manifest, stagedPath(staged, "manifest.json"), error)) return runFailure(error);
  if (!commitStage(staged, error)) return runFailure(error);
  error = say(1, summary);
  return error.empty() ? 0 : runFailure(error);
}

}  // namespace

int runExtract(const ExtractOptions& options) {
  // A failed allocation anywhere ends the run like any failure: the stage folder goes as the run
  // unwinds, and one line says why.
  try {
    return extract(options);
  } catch (const std::bad_alloc&) {
    return runFailure("out of memory (Cannot allocate memory)");
  }
}
