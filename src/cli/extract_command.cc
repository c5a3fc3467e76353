// The extraction's data flow: the regions become windows and point candidates, one layout of cells
// for all of them; one pass over the data file reads those cells; then each region's files are
// written from the values in memory into a stage folder, and moved into place when all succeeded.
#include "cli/extract_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "cli/progress.h"
#include "driver/fixed_fields.h"
#include "extract/csv_file.h"
#include "extract/manifest.h"
#include "extract/region_files.h"
#include "extract/regions.h"
#include "extract/staged_files.h"
#include "grid/data_reader.h"
#include "grid/first_month_land.h"
#include "netcdf/region_netcdf.h"
#include "output/year_line.h"
#include "picture/picture_files.h"
#include "text/io_error.h"

namespace {


void printTo(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ioErrorEndErrno("writing", fd == 1 ? "standard output" : "standard error", errno);
    done += static_cast<size_t>(n);
  }
}

int usageFailure(const std::string& message) {
  printTo(2, "gridsifter extract: " + message + "\nTry 'gridsifter extract --help' for usage.\n");
  return 1;
}

// A failure once files may exist: the stage goes, the report stays.
int runFailure(const StagedFiles* staged, const std::string& message) {
  if (staged != nullptr) discardStage(*staged);
  printTo(2, "gridsifter extract: " + message + "\n");
  return 2;
}

std::string programFolder() {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<size_t>(length) >= path.size()) return "";
  path.resize(static_cast<size_t>(length));
  return path.substr(0, path.rfind('/') + 1);
}

// The data file: as given, else the default name in the current folder, else beside the program.
bool findDataFile(const ExtractOptions& options, std::string& path, std::string& error) {
  if (!options.dataFile.empty()) {
    path = options.dataFile;
    return true;
  }
  struct stat status;
  if (stat(kDefaultDataFileName, &status) == 0) {
    path = kDefaultDataFileName;
    return true;
  }
  const std::string beside = programFolder() + kDefaultDataFileName;
  if (!beside.empty() && stat(beside.c_str(), &status) == 0) {
    path = beside;
    return true;
  }
  error = std::string("no data file: ") + kDefaultDataFileName + " is neither in the current folder nor in " +
          programFolder() + " (give its path with --data FILE)";
  return false;
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// Where record `record` (counting from 1) lies in the grid and the calendar.
std::string describeRecord(int64_t record) {
  const int64_t index = record - 1;
  const int64_t month = index / kGridRows;
  return "record " + std::to_string(record) + " (" + kMonthNames[month % kMonthsPerYear] + " " + std::to_string(kFirstDataYear + month / kMonthsPerYear) +
         ", grid row " + std::to_string(index % kGridRows + 1) + ")";
}

bool regionHolds(const ExtractRegion& region, int32_t row, int32_t column) {
  if (region.isPoint) {
    return std::any_of(region.candidates.begin(), region.candidates.end(), [&](const PointCandidate& c) {
      return c.cell.row == row && (column == 0 || c.cell.column == column);
    });
  }
  const SelectionWindow& w = region.window;
  if (row < w.rowFirst || row > w.rowLast) return false;
  if (column == 0) return true;
  if (column >= w.colFirst && column < w.colFirst + w.colCount1) return true;
  return w.crossesDateLine && column >= w.colFirst2 && column < w.colFirst2 + w.colCount2;
}

std::string regionsAt(const std::vector<ExtractRegion>& regions, int32_t row, int32_t column) {
  std::string names;
  for (const ExtractRegion& region : regions) {
    if (!regionHolds(region, row, column)) continue;
    names += names.empty() ? "" : ", ";
    names += region.name;
  }
  return names.empty() ? "no region" : names;
}

std::string describeFailure(const ReadOutcome& outcome, const std::string& dataPath,
                            const std::vector<ExtractRegion>& regions) {
  switch (outcome.kind) {
    case ReadOutcome::Kind::EndPassingOver:
      return "the data file " + dataPath + " ends at " + describeRecord(outcome.record) +
             ", before the span does (a complete file has 4320 records a year from 1901 to 2016)";
    case ReadOutcome::Kind::EndInBoxRow:
      return "the data file " + dataPath + " ends at " + describeRecord(outcome.record) + ", which region(s) " +
             regionsAt(regions, outcome.row, 0) + " need";
    case ReadOutcome::Kind::BadField: {
      const int32_t first = (outcome.column - 1) * kFieldWidth + 1;
      return "the data file " + dataPath + " does not read: " + describeRecord(outcome.record) + ", column " +
             std::to_string(first) + "-" + std::to_string(first + kFieldWidth - 1) + " (grid column " + std::to_string(outcome.column) +
             ") is not a number; it belongs to region(s) " + regionsAt(regions, outcome.row, outcome.column);
    }
    case ReadOutcome::Kind::Done: break;
  }
  return "";
}

std::string windowText(const SelectionWindow& w, const float* lon, const float* lat) {
  if (w.rowCount == 0) return "no cell";
  std::string text = "rows " + std::to_string(w.rowFirst) + "-" + std::to_string(w.rowLast) + " (" + number(lat[w.rowFirst]) +
                     " to " + number(lat[w.rowLast]) + "), columns " + std::to_string(w.colFirst) + "-" +
                     std::to_string(w.colFirst + w.colCount1 - 1);
  if (w.crossesDateLine) {
    text += " and " + std::to_string(w.colFirst2) + "-" + std::to_string(w.colFirst2 + w.colCount2 - 1) + " (" +
            number(lon[w.colFirst2]) + " across the 180-degree meridian to " + number(lon[w.colFirst + w.colCount1 - 1]) + ")";
  } else {
    text += " (" + number(lon[w.colFirst]) + " to " + number(lon[w.colFirst + w.colCount1 - 1]) + ")";
  }
  return text;
}

void printDryRun(const RunState& state, const std::vector<ExtractRegion>& regions) {
  std::string text;
  for (const ExtractRegion& region : regions) {
    if (region.isPoint) {
      const PointCandidate& home = region.candidates.front();
      text += region.name + ": point " + number(region.lat) + "," + number(region.lon) + ": cell row " +
              std::to_string(home.cell.row) + ", column " + std::to_string(home.cell.column) + " (" +
              number(state.lonCentres[home.cell.column]) + ", " + number(state.latCentres[home.cell.row]) + "), " +
              number(std::round(home.distanceKm * 10) / 10) + " km away; if it is sea, the nearest land of " +
              std::to_string(region.candidates.size() - 1) + " cells within 111 km (decided when the data are read)\n";
      continue;
    }
    text += region.name + ": box " + number(region.area.latMax) + "," + number(region.area.latMin) + "," +
            number(region.area.lonMax) + "," + number(region.area.lonMin) + ": " +
            windowText(region.window, state.lonCentres, state.latCentres) + ", " + std::to_string(region.cellsDefined) +
            " cells defined" + (region.window.crossesDateLine ? ", crosses the 180-degree meridian" : "") + "\n";
  }
  printTo(1, text);
}

std::vector<std::string> plannedNames(const ExtractOptions& options, const std::vector<ExtractRegion>& regions) {
  std::vector<std::string> names;
  for (const ExtractRegion& region : regions) {
    if (options.tsf) names.push_back(region.name + ".TSF");
    if (options.xy) names.push_back(region.name + ".XY");
    if (options.csv) names.push_back(region.name + ".csv");
    if (options.nc) names.push_back(region.name + ".nc");
    if (options.svg) names.push_back(region.name + ".svg");
    if (options.mean) names.push_back(region.name + ".mean.csv");
  }
  if (options.svg) names.push_back("overview.svg");
  names.push_back("manifest.json");
  return names;
}

int64_t fileSize(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

// The time-series and cell list files go through the run's own two output files, so that a failed
// write takes the error end (which also clears the stage) like the dialog's does.
int64_t writeThroughRunFile(RunState& state, OutputFile& file, const std::string& path, const RegionData& region,
                            const YearLines& lines, bool timeSeries) {
  createOutputFile(file, path);
  if (timeSeries) {
    writeRegionTimeSeries(state, file, lines, region);
  } else {
    writeRegionCellList(state, file, region);
  }
  closeOutputFile(file);
  return file.written;
}

ManifestRegion manifestRegion(const ExtractRegion& region, const RunState& state) {
  ManifestRegion m;
  m.name = region.name;
  m.isPoint = region.isPoint;
  m.north = region.area.latMax;
  m.south = region.area.latMin;
  m.east = region.area.lonMax;
  m.west = region.area.lonMin;
  m.lat = region.lat;
  m.lon = region.lon;
  const SelectionWindow& w = region.window;
  m.rowFirst = w.rowCount > 0 ? w.rowFirst : 0;
  m.rowLast = w.rowCount > 0 ? w.rowLast : 0;
  m.colFirst = w.colCount1 > 0 ? w.colFirst : 0;
  m.colLast = w.colCount1 > 0 ? w.colFirst + w.colCount1 - 1 : 0;
  m.crossesDateLine = w.crossesDateLine;
  m.colFirst2 = w.crossesDateLine && w.colCount2 > 0 ? w.colFirst2 : 0;
  m.colLast2 = w.crossesDateLine && w.colCount2 > 0 ? w.colFirst2 + w.colCount2 - 1 : 0;
  m.cellsDefined = region.cellsDefined;
  m.cellsSaved = region.cellsSaved;
  m.hasCell = region.hasCell;
  if (region.hasCell) {
    m.cellRow = region.chosen.row;
    m.cellColumn = region.chosen.column;
    m.cellLon = state.lonCentres[region.chosen.column];
    m.cellLat = state.latCentres[region.chosen.row];
    m.distanceKm = region.distanceKm;
  }
  return m;
}

}  // namespace

int runExtract(RunState& state, const ExtractOptions& options) {
  attachRunFiles(&state.files);
  setFixedFields(state);
  fillGridAxes(state.lonCentres, state.latCentres);
  const GridAxes axes{state.lonCentres, state.latCentres};

  // The regions in grid terms; a box without any cell centre is the user's to fix.
  std::vector<ExtractRegion> regions;
  for (const RegionRequest& request : options.regions) {
    ExtractRegion& region = regions.emplace_back();
    region.name = request.name;
    region.isPoint = request.isPoint;
    if (request.isPoint) {
      region.lat = request.lat;
      region.lon = request.lon;
      resolvePoint(region);
      continue;
    }
    region.area = {request.north, request.south, request.east, request.west};
    resolveBox(region, axes);
    if (region.cellsDefined == 0) {
      return usageFailure(request.origin + " " + request.name + ": the box holds no cell centre (centres lie at " +
                          "every 0.25 + 0.5 k degrees; a box must be at least that wide and high to hold one)");
    }
  }

  std::string dataPath, error;
  if (!findDataFile(options, dataPath, error)) return runFailure(nullptr, error);
  state.span.yrmin = options.firstYear;
  state.span.yrmax = options.lastYear;
  state.span.yearCount = options.lastYear - options.firstYear + 1;
  state.span.recordsToSkip = (options.firstYear - kFirstDataYear) * kRecordsPerYear;
  if (options.dryRun) {
    printDryRun(state, regions);
    return 0;
  }

  const int fd = open(dataPath.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat dataStatus;
  if (fd < 0 || fstat(fd, &dataStatus) != 0) return runFailure(nullptr, "cannot open the data file " + dataPath + ": " + std::strerror(errno));
  if (S_ISDIR(dataStatus.st_mode)) return runFailure(nullptr, "the data file " + dataPath + " is a folder");
  state.files.dataFd = fd;

  StagedFiles staged;
  if (!openStage(staged, options.outDir, error)) return runFailure(nullptr, error);
  planStagedNames(staged, plannedNames(options, regions));

  // The pictures show each region against the land of the data file's first month.
  GridLandMask mask;
  if (options.svg) {
    const int maskFd = open(dataPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (maskFd < 0) return runFailure(&staged, "cannot open the data file " + dataPath + ": " + std::strerror(errno));
    const bool complete = readFirstMonthLand(maskFd, dataPath, mask.land);
    close(maskFd);
    if (!complete) return runFailure(&staged, "the data file " + dataPath + " ends within its first month");
  }

  state.readLayout = layoutForRegions(regions);
  Progress progress = startProgress(!options.quiet && isatty(2) != 0, dataPath,
                                    std::min<int64_t>(dataStatus.st_size, (state.span.recordsToSkip + int64_t{state.span.yearCount} * kRecordsPerYear) * kRecordLength));
  const ReadOutcome outcome = readCells(
      fd, dataPath, state.readLayout, state.span.recordsToSkip, state.span.yearCount, state.cellValues,
      [&](const CellValues& cells, std::vector<LaterMonths>& later) { chooseKeptCells(regions, cells, later); },
      [&](int64_t bytes) { reportProgress(progress, bytes); });
  endProgress(progress);
  if (outcome.kind != ReadOutcome::Kind::Done) return runFailure(&staged, describeFailure(outcome, dataPath, regions));
  closeDataFile(state.files);

  RunInfo info;
  info.version = kProgramVersion;
  info.commandLine = options.commandLine;
  info.dataFile = dataPath;
  info.dataFileSize = dataStatus.st_size;
  info.createdUtc = isoUtc(std::time(nullptr));

  Manifest manifest;
  manifest.version = kProgramVersion;
  manifest.commandLine = options.commandLine;
  manifest.dataPath = dataPath;
  manifest.dataSize = dataStatus.st_size;
  manifest.dataModified = isoUtc(dataStatus.st_mtim.tv_sec);
  manifest.firstYear = options.firstYear;
  manifest.lastYear = options.lastYear;

  const YearLines lines = prepareYearLines(state.span.yrmin, state.span.yearCount);
  std::vector<RegionData> pictured;
  std::string summary;
  for (ExtractRegion& region : regions) {
    RegionData data = regionData(region, state.cellValues, state.lonCentres, state.latCentres, options.firstYear,
                                       state.span.yearCount);
    region.cellsSaved = static_cast<int32_t>(std::count_if(data.cells.begin(), data.cells.end(), [](const RegionCell& c) { return c.land; }));
    ManifestRegion entry = manifestRegion(region, state);
    const auto path = [&](const std::string& suffix) { return stagedPath(staged, region.name + suffix); };
    const auto fail = [&](const std::string& message) { return runFailure(&staged, message); };
    if (options.tsf) entry.files.push_back({region.name + ".TSF", writeThroughRunFile(state, state.files.timeSeries, path(".TSF"), data, lines, true)});
    if (options.xy) entry.files.push_back({region.name + ".XY", writeThroughRunFile(state, state.files.cellList, path(".XY"), data, lines, false)});
    if (options.csv && !writeRegionCsv(data, path(".csv"), error)) return fail(error);
    if (options.nc && !data.cells.empty() && !writeRegionNetcdf(data, info, options.ncDeflate < 0 ? kDefaultNetcdfDeflate : options.ncDeflate, path(".nc"), error)) {
      return fail(error);
    }
    if (options.svg || options.mean) {
      // The chart and the mean file show one series: it is worked out once for both.
      const RegionMean mean = computeRegionMean(data);
      if (options.svg && !writeRegionSvg(data, mean, mask, path(".svg"), error)) return fail(error);
      if (options.mean && !writeRegionMeanCsv(mean, path(".mean.csv"), error)) return fail(error);
    }
    const std::pair<bool, const char*> formats[] = {
        {options.csv, ".csv"}, {options.nc, ".nc"}, {options.svg, ".svg"}, {options.mean, ".mean.csv"}};
    for (const auto& [asked, suffix] : formats) {
      const int64_t size = asked ? fileSize(path(suffix)) : -1;
      if (size >= 0) entry.files.push_back({region.name + suffix, size});
    }
    manifest.regions.push_back(entry);
    if (region.cellsSaved == 0) {
      printTo(2, "gridsifter extract: warning: region " + region.name +
                     (region.isPoint ? " has no land cell within 111 km of the point" : " holds no land cell") + "\n");
    }
    summary += region.name + ": " + std::to_string(region.cellsDefined) + " cells defined, " +
               std::to_string(region.cellsSaved) + " saved\n";
    if (options.svg) pictured.push_back(std::move(data));
  }
  if (options.svg && !writeOverviewSvg(pictured, mask, stagedPath(staged, "overview.svg"), error)) {
    return runFailure(&staged, error);
  }
  if (!writeManifest(manifest, stagedPath(staged, "manifest.json"), error)) return runFailure(&staged, error);
  if (!commitStage(staged, error)) return runFailure(&staged, error);
  printTo(1, summary);
  return 0;
}
