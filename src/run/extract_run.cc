// The extraction's data flow: the regions are laid on the grid, one layout of cells for all of them;
// one pass over the data file reads those cells; then each region's files are written from the values
// in memory into a stage folder, and replace the previous run's files in one commit when all succeeded.
#include "run/extract_run.h"
#include "grid/data_file_layout.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "analysis/region_mean.h"
#include "commit/staged_files.h"
#include "grid/series_store.h"
#include "netcdf/netcdf_module.h"
#include "output/year_line.h"
#include "pass/read_failure.h"
#include "pass/region_values.h"
#include "picture/picture_files.h"
#include "regions/region.h"
#include "run/progress.h"
#include "run/run_checks.h"
#include "source/data_file.h"
#include "source/data_source.h"
#include "text/buffered_writer.h"
#include "text/shown_text.h"
#include "text/console_streams.h"
#include "textfile/data_reader.h"
#include "writers/manifest.h"
#include "writers/run_tables.h"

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

// Writes `text` to standard output (1) or standard error (2); the failure, when it fails. Whatever
// of a file or the command line it holds reaches the terminal without a control character.
std::string say(int fd, std::string_view text) {
  const std::string shown = withControlsEscaped(text);
  BufferedWriter stream;
  attachWriter(stream, fd, fd == 1 ? "standard output" : "standard error", shown.size() + 1);
  append(stream, shown);
  return flush(stream) ? std::string() : writerError(stream);
}

int usageFailure(const std::string& message) {
  say(2, "gridsifter extract: " + message + "\nTry 'gridsifter extract --help' for usage.\n");
  return 1;
}

// An input that says what cannot be used (a netCDF file's attributes): exit 1 as a usage error, but
// the help would not help.
int refusedInput(const std::string& message) {
  say(2, "gridsifter extract: " + message + "\n");
  return 1;
}

// A failure once files may exist: the stage goes with the caller's StagedFiles, the report stays.
int runFailure(const std::string& message) {
  say(2, "gridsifter extract: " + message + "\n");
  return 2;
}

std::vector<std::string> plannedNames(const ExtractOptions& options, const std::vector<Region>& regions) {
  std::vector<std::string> names;
  for (const Region& region : regions) {
    for (size_t f = 0; f < kOutputFormats.size(); ++f) {
      if (options.formats[f] && kOutputFormats[f].scope == FormatScope::Region) {
        names.push_back(region.name + std::string(kOutputFormats[f].suffix));
      }
    }
  }
  for (std::string& table : runTableNames(options.formats)) names.push_back(std::move(table));
  if (options.formats[kSvgFormat]) names.push_back("overview.svg");
  names.push_back("manifest.json");
  return names;
}

int64_t fileSize(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

Manifest manifestHead(const ExtractOptions& options, const DataSource& source, int32_t yrmin, int32_t yrmax) {
  Manifest manifest;
  manifest.version = kProgramVersion;
  manifest.commandLine = options.commandLine;
  manifest.dataPath = absoluteDataPath(source.path);
  manifest.dataSize = source.status.st_size;
  manifest.dataModified = isoUtc(source.status.st_mtim.tv_sec);
  if (source.kind == DataFileKind::Netcdf) {
    manifest.dataVariable = source.info.variable;
    manifest.dataDecoding = source.description;
  }
  manifest.yrmin = yrmin;
  manifest.yrmax = yrmax;
  return manifest;
}

// The span: every year of the data file, or the years asked for when the file holds them.
bool chooseSpan(const ExtractOptions& options, const DataSource& source, int32_t& yrmin, int32_t& yrmax,
                std::string& problem) {
  yrmin = options.yearsGiven.empty() ? source.firstDataYear : options.yrmin;
  yrmax = options.yearsGiven.empty() ? source.lastDataYear : options.yrmax;
  for (const int32_t year : {yrmin, yrmax}) {
    if (year < source.firstDataYear || year > source.lastDataYear) {
      problem = "--years '" + options.yearsGiven + "': the year " + std::to_string(year) + " is not within " +
                std::to_string(source.firstDataYear) + "-" + std::to_string(source.lastDataYear) +
                ", the years of the data file";
      return false;
    }
  }
  return true;
}

// The land of a netCDF file's first month of the span over its whole grid, for the pictures: one more
// read, of one month, made only for runs that draw. A file chunked in long series of small tiles gives
// its first month only with all its chunks.
bool readNetcdfLand(const DataSource& source, int32_t yrmin, GridLandMask& mask, std::string& error) {
  const Grid& grid = source.grid;
  const std::vector<CellRowRequest> whole = [&] {
    std::vector<CellRowRequest> rows;
    for (int32_t row = 1; row <= grid.rows; ++row) rows.push_back({row, {{1, grid.columns}}});
    return rows;
  }();
  const int64_t fileStart = firstFileMonth(source);
  const int64_t month = std::max<int64_t>(0, int64_t{yrmin} * 12 - fileStart);
  SeriesStore land;
  startSeriesStore(land, int64_t{grid.rows} * grid.columns, 1);
  int64_t huge = 0;
  if (!source.module->readCells(source.netcdf, whole, month, 1, storeRef(land), nullptr, nullptr, huge, error)) {
    return false;
  }
  mask.land.resize(land.series.size());
  for (size_t i = 0; i < land.series.size(); ++i) mask.land[i] = land.series[i] != nullptr ? 1 : 0;
  return true;
}

// The pass over the text file: the years before the span passed over, January of the first year
// decides land and the points' cells, later months read the kept cells only. The file's first month
// gives the pictures' land on the way (`extras`), so that a pipe is read once.
ReadOutcome passOverTextFile(const DataSource& source, std::vector<Region>& regions, const ReadLayout& layout,
                             int32_t yrmin, int32_t yearCount, CellValues& cells, const PassExtras& extras,
                             Progress& progress) {
  const int64_t recordsToSkip = int64_t{yrmin - kFirstDataYear} * kRecordsPerYear;
  progress.total = std::max<int64_t>(
      1,
      std::min<int64_t>(source.status.st_size, (recordsToSkip + int64_t{yearCount} * kRecordsPerYear) * kRecordLength));
  return readCells(
      source.fd, layout, recordsToSkip, yearCount, cells,
      [&](const CellValues& read, std::vector<LaterMonths>& later) { chooseKeptCells(regions, read, later); },
      [&](int64_t bytes) { reportProgress(progress, bytes); }, extras);
}

// The pass over a netCDF file: every month of every cell the layout holds, chunk by chunk in the file's
// own order; the points choose their cells afterwards.
bool passOverNetcdf(const DataSource& source, const ReadLayout& layout, int32_t yrmin, int32_t yearCount,
                    SeriesStore& store, Progress& progress, int64_t& undeclaredHuge, std::string& error) {
  std::vector<CellRowRequest> request;
  for (const ReadRow& row : layout.rows) {
    CellRowRequest& wanted = request.emplace_back();
    wanted.row = row.row;
    for (const ColumnRange& range : layout.reads[row.read].columns) wanted.ranges.push_back({range.first, range.count});
  }
  // The span's months that the file holds, and where the first of them lies in the span.
  const int64_t spanStart = int64_t{yrmin} * 12;
  const int64_t fileStart = firstFileMonth(source);
  const int64_t first = std::max(spanStart, fileStart);
  const int64_t end = std::min(spanStart + int64_t{yearCount} * 12, fileStart + source.monthCount);
  startSeriesStore(store, layout.valueCount, int64_t{yearCount} * 12);
  struct Offset {
    SeriesStore* store;
    int64_t months;
  } offset{&store, first - spanStart};
  const SeriesStoreRef ref{[](void* at, int64_t cell) {
                             const Offset& o = *static_cast<const Offset*>(at);
                             return seriesOf(*o.store, cell) + o.months;
                           },
                           &offset};
  progress.total = 1000000;
  return source.module->readCells(
      source.netcdf, request, first - fileStart, std::max<int64_t>(0, end - first), ref,
      [](void* shown, double fraction) {
        Progress& p = *static_cast<Progress*>(shown);
        reportProgress(p, static_cast<int64_t>(fraction * 1e6));
      },
      &progress, undeclaredHuge, error);
}

// The files the run reads, which no file it writes or removes may be.
std::vector<InputFile> runInputs(const ExtractOptions& options, const DataSource& source) {
  std::vector<InputFile> inputs{{source.path, source.status.st_dev, source.status.st_ino}};
  for (const std::string& path : options.regionsFiles) {
    struct stat status;
    if (stat(path.c_str(), &status) == 0) inputs.push_back({path, status.st_dev, status.st_ino});
  }
  return inputs;
}

int extract(const ExtractOptions& options) {
  std::string dataPath, error;
  if (!findDataFile(options.dataFile, dataPath, error)) return runFailure(error);
  DataSource source;
  if (!openDataSource(dataPath, options.variable, options.dryRun, source, error)) {
    // Which variable to read is the user's to say: that is a usage error. Attributes that make no
    // sense end the run the same way, before anything is read.
    if (source.info.attributesRefused) return refusedInput(error);
    return source.info.variableUnclear ? usageFailure(error) : runFailure(error);
  }
  int32_t yrmin = 0, yrmax = 0;
  if (!chooseSpan(options, source, yrmin, yrmax, error)) return usageFailure(error);
  const int32_t yearCount = yrmax - yrmin + 1;

  // The regions on the data's grid; a box without any cell centre is the user's to fix.
  const Grid grid = source.grid;
  const OwnedGridAxes axes = gridAxes(grid);
  std::vector<Region> regions = options.regions;
  for (Region& region : regions) {
    if (!resolveRegion(region, grid, axes.view(), error)) return usageFailure(error);
  }

  // A dry run stops after the checks, and so fails wherever the run would before reading a value.
  if (!checkBeforeReading(options, error)) return runFailure(error);
  if (options.dryRun) {
    std::string text;
    for (const Region& region : regions) text += resolutionText(region, grid, axes.view()) + "\n";
    error = say(1, text);
    return error.empty() ? 0 : runFailure(error);
  }

  StagedFiles staged;
  std::vector<std::string> notes;
  if (!openStage(staged, options.outDir, plannedNames(options, regions), notes, error)) return runFailure(error);
  for (const std::string& note : notes) {
    if (error = say(2, "gridsifter extract: " + note + "\n"); !error.empty()) return runFailure(error);
  }
  RunTables tables;
  if (!openRunTables(tables, options.formats, staged, error)) return runFailure(error);

  // The pictures show each region against the land of the data file's first month: the text file's
  // pass takes it on its way; a netCDF file is read for it once more.
  GridLandMask mask;
  PassExtras extras;
  extras.recordLimit = kDataRecordLimit;
  extras.recordLength = kRecordLength - 1;
  extras.alreadyRead = source.pipeHead;
  if (options.formats[kSvgFormat] && source.kind == DataFileKind::Text) extras.firstMonthLand = &mask.land;
  if (options.formats[kSvgFormat] && source.kind == DataFileKind::Netcdf &&
      !readNetcdfLand(source, yrmin, mask, error)) {
    return runFailure(error);
  }

  // One pass over the data file for every region. Values beyond what a run should hold go to an
  // unnamed file in the stage folder, which the system keeps in its file cache, where that pays.
  const ReadLayout layout = layoutForRegions(regions, grid);
  // The values go back however the run ends, so that a leak check at its end finds nothing lost.
  struct HeldValues {
    CellValues cells;
    ~HeldValues() { releaseCellValues(cells); }
  } held;
  CellValues& cells = held.cells;
  SeriesStore series;
  PassValues values{&layout, nullptr, nullptr};
  Progress progress = startProgress(!options.quiet && isatty(2) != 0, dataPath, 1);
  if (source.kind == DataFileKind::Text) {
    // Values beyond what a run should hold go to an unnamed file in the stage folder, which the
    // system keeps in its file cache, where that pays.
    const int stageFd =
        spillPays(regions, layout) ? open(staged.stageDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    cells.spillFolder = stageFd;
    cells.spillAbove = kSpillAbove;
    const ReadOutcome outcome = passOverTextFile(source, regions, layout, yrmin, yearCount, cells, extras, progress);
    endProgress(progress);
    if (stageFd >= 0) close(stageFd);
    if (outcome.kind != ReadOutcome::Kind::Done) {
      return runFailure(describeReadFailure(outcome, dataPath, regions, extras.recordLimit));
    }
    values.cellValues = &cells;
  } else {
    int64_t undeclaredHuge = 0;
    const bool read = passOverNetcdf(source, layout, yrmin, yearCount, series, progress, undeclaredHuge, error);
    endProgress(progress);
    if (!read) return runFailure(error);
    values.seriesStore = &series;
    chooseCellsWithValues(regions, values);
    if (undeclaredHuge > 0) {
      error = say(2, "gridsifter extract: warning: " + std::to_string(undeclaredHuge) + " values of " + dataPath +
                         " are 1e15 or more, and no attribute declares them missing; they are kept as values\n");
      if (!error.empty()) return runFailure(error);
    }
  }

  // Each region's files, from the values in memory.
  RunInfo info;
  info.version = kProgramVersion;
  info.commandLine = options.commandLine;
  info.dataFile = source.description;
  info.dataFileSize = source.status.st_size;
  info.createdUtc = isoUtc(std::time(nullptr));
  if (source.kind == DataFileKind::Netcdf) {
    info.variable = source.info.variable;
    info.longName = source.info.longName.empty() ? source.info.variable : source.info.longName;
    info.units = source.info.units.empty() ? "1" : source.info.units;
    info.title = info.longName;
  }
  Manifest manifest = manifestHead(options, source, yrmin, yrmax);
  const YearLines lines = prepareYearLines(yrmin, yearCount);
  std::vector<RegionData> pictured;
  std::vector<std::string> written;  // the files the run has made in the stage, which the commit moves
  RegionSeries own;                  // the region's values, when the run keeps them in a file
  std::string summary;
  for (Region& region : regions) {
    RegionData data = regionData(region, values, grid, axes.view(), yrmin, yearCount);
    if (values.cellValues != nullptr && cells.spilled) takeRegionSeries(data, cells, own);
    data.hundredths = source.hundredths;
    region.cellsSaved = static_cast<int32_t>(std::count_if(data.cells.begin(), data.cells.end(), keptCell));
    ManifestRegion entry = manifestRegion(data, region.cellsSaved);
    std::optional<RegionMean> mean;
    std::vector<std::string> warnings;
    const RegionOutput out{data, info, source.tags, lines, mask, options.ncDeflate, &mean, &warnings};
    for (size_t f = 0; f < kOutputFormats.size(); ++f) {
      if (!options.formats[f] || kOutputFormats[f].scope != FormatScope::Region) continue;
      const std::string name = region.name + std::string(kOutputFormats[f].suffix);
      if (!kOutputFormats[f].write(out, stagedPath(staged, name), error)) return runFailure(error);
      // A format may write nothing for a region (netCDF for a region without any cell).
      if (const int64_t size = fileSize(stagedPath(staged, name)); size >= 0) {
        entry.files.push_back({name, size});
        written.push_back(name);
      }
    }
    if (!addRegionToTables(tables, out, error)) return runFailure(error);
    if (region.cellsSaved == 0) {
      const std::string files = withoutLandText(options.formats, region.name);
      entry.warning =
          region.name + " " + data.noLandWarning + (files.empty() ? "" : "; written without values: " + files);
      warnings.push_back("region " + entry.warning);
    }
    for (const std::string& warning : warnings) {
      if (error = say(2, "gridsifter extract: warning: " + warning + "\n"); !error.empty()) return runFailure(error);
    }
    manifest.regions.push_back(std::move(entry));
    summary += region.name + ": " + std::to_string(region.cellsDefined) + " cells defined, " +
               std::to_string(region.cellsSaved) + " saved" +
               (data.summaryNote.empty() ? "" : " (" + data.summaryNote + ")") + "\n";
    if (options.formats[kSvgFormat]) {
      // The overview draws where the regions are; their values stay behind (the next region's copy
      // takes the place of this one's).
      for (RegionCell& cell : data.cells) cell.series = CellSeries{nullptr, nullptr, 0};
      pictured.push_back(std::move(data));
    }
  }
  if (!closeRunTables(tables, manifest.files, error)) return runFailure(error);
  if (options.formats[kSvgFormat]) {
    if (!writeOverviewSvg(pictured, mask, stagedPath(staged, "overview.svg"), error)) return runFailure(error);
    manifest.files.push_back({"overview.svg", fileSize(stagedPath(staged, "overview.svg"))});
  }
  for (const ManifestFile& file : manifest.files) written.push_back(file.name);
  if (!writeManifest(manifest, stagedPath(staged, "manifest.json"), error)) return runFailure(error);
  written.push_back("manifest.json");
  // The summary goes out once the files may replace the previous run's, and before they do: a summary
  // that cannot be written fails the run while the folder still holds the previous one.
  const auto printSummary = [&summary](std::string& failure) { return (failure = say(1, summary)).empty(); };
  if (!commitStage(staged, written, runInputs(options, source), printSummary, error)) return runFailure(error);
  return 0;
}

}  // namespace

int runExtract(const ExtractOptions& options) {
  // A failed allocation anywhere ends the run like any failure: the stage folder goes as the run
  // unwinds, and one line says why.
  int stream = 0;
  std::string reason;
  if (!holdMissingConsoleStreams(stream, reason)) {
    return runFailure("cannot open a stand-in for console stream " + std::to_string(stream) + ": " + reason);
  }
  try {
    return extract(options);
  } catch (const std::bad_alloc&) {
    return runFailure("out of memory (Cannot allocate memory)");
  }
}
