// The extraction's data flow: the regions are laid on the grid, one layout of cells for all of them;
// one pass over the data file reads those cells; then each region's files are written from the values
// in memory into a stage folder, and replace the previous run's files in one commit when all succeeded.
#include "cli/extract_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
#include "netcdf/netcdf_module.h"
#include "output/year_line.h"
#include "picture/picture_files.h"
#include "picture/region_mean.h"
#include "text/buffered_writer.h"

namespace {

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

// The files the run reads, which no file it writes or removes may be.
std::vector<InputFile> runInputs(const ExtractOptions& options, const std::string& dataPath, const struct stat& data) {
  std::vector<InputFile> inputs{{dataPath, data.st_dev, data.st_ino}};
  for (const std::string& path : options.regionsFiles) {
    struct stat status;
    if (stat(path.c_str(), &status) == 0) inputs.push_back({path, status.st_dev, status.st_ino});
  }
  return inputs;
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
  std::vector<std::string> notes;
  if (!openStage(staged, options.outDir, plannedNames(options, regions), notes, error)) return runFailure(error);
  for (const std::string& note : notes) {
    if (error = say(2, "gridsifter extract: " + note + "\n"); !error.empty()) return runFailure(error);
  }

  // One pass over the data file for every region. The pictures show each region against the land of
  // the data file's first month, which the pass takes on its way.
  GridLandMask mask;
  PassExtras extras;
  extras.recordLimit = kDataRecordLimit;
  if (options.formats[kSvgFormat]) extras.firstMonthLand = &mask.land;
  const ReadLayout layout = layoutForRegions(regions, grid);
  CellValues cells;
  Progress progress = startProgress(!options.quiet && isatty(2) != 0, dataPath,
                                    std::min<int64_t>(dataStatus.st_size, (recordsToSkip + int64_t{yearCount} * kRecordsPerYear) * kRecordLength));
  const ReadOutcome outcome = readCells(
      fd, layout, recordsToSkip, yearCount, cells,
      [&](const CellValues& read, std::vector<LaterMonths>& later) { chooseKeptCells(regions, read, later); },
      [&](int64_t bytes) { reportProgress(progress, bytes); }, extras);
  endProgress(progress);
  if (outcome.kind != ReadOutcome::Kind::Done) return runFailure(describeReadFailure(outcome, dataPath, regions, extras.recordLimit));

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
  std::vector<std::string> written;  // the files the run has made in the stage, which the commit moves
  std::string summary;
  for (Region& region : regions) {
    RegionData data = regionData(region, cells, grid, axes.view(), options.firstYear, yearCount);
    region.cellsSaved = static_cast<int32_t>(std::count_if(data.cells.begin(), data.cells.end(), keptCell));
    ManifestRegion entry = manifestRegion(data, region.cellsSaved);
    std::optional<RegionMean> mean;
    std::vector<std::string> warnings;
    const RegionOutput out{data, info, tags, lines, mask, deflate, &mean, &warnings};
    for (size_t f = 0; f < kOutputFormats.size(); ++f) {
      if (!options.formats[f]) continue;
      const std::string name = region.name + std::string(kOutputFormats[f].suffix);
      if (!kOutputFormats[f].write(out, stagedPath(staged, name), error)) return runFailure(error);
      // A format may write nothing for a region (netCDF for a region without any cell).
      if (const int64_t size = fileSize(stagedPath(staged, name)); size >= 0) {
        entry.files.push_back({name, size});
        written.push_back(name);
      }
    }
    manifest.regions.push_back(std::move(entry));
    if (region.cellsSaved == 0) warnings.push_back("region " + region.name + " " + data.noLandWarning);
    for (const std::string& warning : warnings) {
      if (error = say(2, "gridsifter extract: warning: " + warning + "\n"); !error.empty()) return runFailure(error);
    }
    summary += region.name + ": " + std::to_string(region.cellsDefined) + " cells defined, " +
               std::to_string(region.cellsSaved) + " saved\n";
    if (options.formats[kSvgFormat]) pictured.push_back(std::move(data));
  }
  if (options.formats[kSvgFormat]) {
    if (!writeOverviewSvg(pictured, mask, stagedPath(staged, "overview.svg"), error)) return runFailure(error);
    manifest.files.push_back({"overview.svg", fileSize(stagedPath(staged, "overview.svg"))});
    written.push_back("overview.svg");
  }
  if (!writeManifest(manifest, stagedPath(staged, "manifest.json"), error)) return runFailure(error);
  written.push_back("manifest.json");
  // The summary goes out once the files may replace the previous run's, and before they do: a summary
  // that cannot be written fails the run while the folder still holds the previous one.
  const auto printSummary = [&summary](std::string& failure) { return (failure = say(1, summary)).empty(); };
  if (!commitStage(staged, written, runInputs(options, dataPath, dataStatus), printSummary, error)) return runFailure(error);
  return 0;
}

// A console stream the run was started without keeps its number taken, so that no file the run opens
// gets that number and is written as standard output or error. The stand-in is open the other way
// round, so that a write to it fails as the write to the missing stream would.
void holdMissingConsoleStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int standIn = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (standIn >= 0 && standIn != fd) close(standIn);
  }
}

}  // namespace

int runExtract(const ExtractOptions& options) {
  // A failed allocation anywhere ends the run like any failure: the stage folder goes as the run
  // unwinds, and one line says why.
  holdMissingConsoleStreams();
  try {
    return extract(options);
  } catch (const std::bad_alloc&) {
    return runFailure("out of memory (Cannot allocate memory)");
  }
}
