// A run of `gridsifter extract` as its stages, in the order the data flows: the data file is opened as
// a data source, the regions are laid on its grid, one pass is planned for all of them and made, each
// region's files are written from the values in memory into a stage folder, then the run's own files,
// and the stage replaces the previous run's files in one commit when all of it succeeded.
#include "run/extract_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "analysis/region_mean.h"
#include "commit/staged_files.h"
#include "output/year_line.h"
#include "pass/pass_plan.h"
#include "pass/region_values.h"
#include "picture/picture_files.h"
#include "regions/region.h"
#include "run/progress.h"
#include "run/run_checks.h"
#include "source/data_file.h"
#include "source/data_source.h"
#include "text/buffered_writer.h"
#include "text/console_streams.h"
#include "text/shown_text.h"
#include "writers/manifest.h"
#include "writers/run_tables.h"
#include "writers/unshown_values.h"

namespace {

// The pass's values beyond this go to a file (see CellValues::spillAbove), so that a run of many
// regions stays within 128 MB: the 46 AR6 regions over 1901-2016 store 186 MB of values.
constexpr size_t kSpillAbove = size_t{64} << 20;

// Why a stage stops the run: something the user has to fix on the command line, an input that says
// what cannot be used (a netCDF file's attributes), or a failure.
struct Stop {
  enum class Kind { Failure, Usage, RefusedInput } kind = Kind::Failure;
  std::string message;
};

// What the stages of one run hand on to the next, in the order they make it.
struct Extraction {
  explicit Extraction(const ExtractOptions& given) : options(given) {}
  const ExtractOptions& options;
  // Opening the source.
  DataSource source;
  int32_t yrmin = 0, yrmax = 0;
  // Resolving the regions.
  std::vector<Region> regions;
  // The plan.
  ReadLayout layout;
  StagedFiles staged;
  RunTables tables;
  RunInfo info;
  Manifest manifest;
  // The pass.
  PassValues values;
  GridLandMask land;
  // The files.
  std::vector<RegionData> pictured;  // the overview's regions, without their values
  std::vector<std::string> written;  // the files the run has made in the stage, which the commit moves
  std::string summary;
  Stop stop;
};

bool refuse(Extraction& run, std::string message) {
  run.stop = {Stop::Kind::Usage, std::move(message)};
  return false;
}

bool refuseInput(Extraction& run, std::string message) {
  run.stop = {Stop::Kind::RefusedInput, std::move(message)};
  return false;
}

bool fail(Extraction& run, std::string message) {
  run.stop = {Stop::Kind::Failure, std::move(message)};
  return false;
}

// Writes `text` to standard output (1) or standard error (2). False with `error` set when it fails.
// Whatever of a file or the command line it holds reaches the terminal without a control character.
bool say(int fd, std::string_view text, std::string& error) {
  const std::string shown = withControlsEscaped(text);
  BufferedWriter stream;
  attachWriter(stream, fd, fd == 1 ? "standard output" : "standard error", shown.size() + 1);
  append(stream, shown);
  if (flush(stream)) return true;
  error = writerError(stream);
  return false;
}

// A line on standard error; a run that cannot even say so fails.
bool tell(Extraction& run, const std::string& line) {
  std::string error;
  return say(2, "gridsifter extract: " + line + "\n", error) || fail(run, error);
}

// How a stopped run ends: a usage error points to the help and exits with 1; a refused input exits
// with 1 too, but the help would not help; a failure exits with 2 (the stage goes with the run's
// StagedFiles, the report stays).
int stopped(const Stop& stop) {
  std::string ignored;
  switch (stop.kind) {
    case Stop::Kind::Usage:
      say(2, "gridsifter extract: " + stop.message + "\nTry 'gridsifter extract --help' for usage.\n", ignored);
      return 1;
    case Stop::Kind::RefusedInput:
      say(2, "gridsifter extract: " + stop.message + "\n", ignored);
      return 1;
    case Stop::Kind::Failure:
      break;
  }
  say(2, "gridsifter extract: " + stop.message + "\n", ignored);
  return 2;
}

int32_t yearCount(const Extraction& run) { return run.yrmax - run.yrmin + 1; }

// The span: every year of the data file, or the years asked for when the file holds them.
bool chooseSpan(Extraction& run) {
  const ExtractOptions& options = run.options;
  const DataSource& source = run.source;
  run.yrmin = options.yearsGiven.empty() ? source.firstDataYear : options.yrmin;
  run.yrmax = options.yearsGiven.empty() ? source.lastDataYear : options.yrmax;
  for (const int32_t year : {run.yrmin, run.yrmax}) {
    if (year < source.firstDataYear || year > source.lastDataYear) {
      return refuse(run, "--years '" + options.yearsGiven + "': the year " + std::to_string(year) + " is not within " +
                             std::to_string(source.firstDataYear) + "-" + std::to_string(source.lastDataYear) +
                             ", the years of the data file");
    }
  }
  return true;
}

// The data file, opened as a data source, and the span of it the run reads.
bool openSource(Extraction& run) {
  std::string path, error;
  if (!findDataFile(run.options.dataFile, path, error)) return fail(run, error);
  if (!openDataSource(path, {run.options.variable, run.options.missing}, run.options.dryRun, run.source, error)) {
    // Which variable to read is the user's to say: that is a usage error. Attributes that make no
    // sense end the run the same way, before anything is read.
    if (run.source.inputRefused) return refuseInput(run, error);
    return run.source.usageProblem ? refuse(run, error) : fail(run, error);
  }
  return chooseSpan(run);
}

// Every region laid on the data's grid; a box without any cell centre is the user's to fix.
bool resolveRegions(Extraction& run) {
  run.regions = run.options.regions;
  std::string problem;
  for (Region& region : run.regions) {
    if (!resolveRegion(region, run.source.grid, run.source.centres, problem)) return refuse(run, problem);
    region.landByValues = run.source.landByValues;
  }
  return true;
}

// What is left to check before a value is read: a dry run, which stops after it, fails wherever the
// run would.
bool checkOutput(Extraction& run) {
  std::string error;
  return checkBeforeReading(run.options, error) || fail(run, error);
}

// A dry run: each region on the grid, one line each, and nothing read or written.
bool showRegions(Extraction& run) {
  std::string text, error;
  for (const Region& region : run.regions) text += resolutionText(region, run.source.grid, run.source.centres) + "\n";
  return say(1, text, error) || fail(run, error);
}

// Every file the run may write, known before the first is made.
std::vector<std::string> plannedNames(const ExtractOptions& options, const std::vector<Region>& regions) {
  std::vector<std::string> names;
  for (const Region& region : regions) {
    for (size_t f = 0; f < kOutputFormats.size(); ++f) {
      if (options.formats[f] && kOutputFormats[f].scope == FormatScope::Region) {
        names.push_back(region.fileStem + std::string(kOutputFormats[f].suffix));
      }
    }
  }
  for (std::string& table : runTableNames(options.formats)) names.push_back(std::move(table));
  if (options.formats[kSvgFormat]) names.push_back("overview.svg");
  names.push_back("manifest.json");
  return names;
}

// What the run's files say about where they came from and what they hold.
RunInfo runInfo(const ExtractOptions& options, const DataSource& source, int32_t yrmin, int32_t yearCount) {
  RunInfo info;
  info.version = kProgramVersion;
  info.commandLine = options.commandLine;
  info.dataFile = source.description;
  info.dataFileSize = source.status.st_size;
  info.variable = source.variable;
  info.longName = source.longName;
  info.units = source.units;
  info.title = source.title;
  describeForOutputs(source, yrmin, yearCount, info);
  return info;
}

Manifest manifestHead(const Extraction& run) {
  Manifest manifest;
  manifest.version = kProgramVersion;
  manifest.commandLine = run.options.commandLine;
  manifest.dataPath = absoluteDataPath(run.source.path);
  manifest.dataSize = run.source.status.st_size;
  manifest.dataModified = isoUtc(run.source.status.st_mtim.tv_sec);
  manifest.dataVariable = run.source.variableRead;
  manifest.dataDecoding = run.source.decoding;
  manifest.yrmin = run.yrmin;
  manifest.yrmax = run.yrmax;
  return manifest;
}

// The cells of the one pass, the stage folder the files are written in (with what earlier runs left
// in the output folder finished or undone), the run's tables opened there, and what the files say of
// the run.
bool plan(Extraction& run) {
  run.layout = layoutForRegions(run.regions, run.source.grid);
  std::vector<std::string> notes;
  std::string error;
  if (!openStage(run.staged, run.options.outDir, plannedNames(run.options, run.regions), notes, error)) {
    return fail(run, error);
  }
  for (const std::string& note : notes) {
    if (!tell(run, note)) return false;
  }
  if (!openRunTables(run.tables, run.options.formats, run.staged, error)) return fail(run, error);
  run.info = runInfo(run.options, run.source, run.yrmin, yearCount(run));
  run.manifest = manifestHead(run);
  return true;
}

// One pass over the data for every region. The pictures show each region against the land of the
// data's first month, which the pass brings too. Values beyond what a run should hold go to an
// unnamed file in the stage folder, which the system keeps in its file cache, where that pays.
bool onePass(Extraction& run) {
  PassRequest request = passRequest(run.regions, run.layout, run.yrmin, yearCount(run));
  if (run.options.formats[kSvgFormat]) request.firstMonthLand = &run.land.land;
  request.spillAbove = kSpillAbove;
  if (keepingValuesInFilePays(run.regions, run.layout)) {
    request.spillFolder = open(run.staged.stageDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  Progress progress = startProgress(!run.options.quiet && isatty(2) != 0, run.source.path, 1);
  request.progress = [&progress](int64_t done, int64_t total) {
    progress.total = std::max<int64_t>(1, total);
    reportProgress(progress, done);
  };
  std::vector<std::string> warnings;
  std::string error;
  const bool read = readPass(run.source, request, run.values, warnings, error);
  endProgress(progress);
  if (request.spillFolder >= 0) close(request.spillFolder);
  if (!read) return fail(run, error);
  for (const std::string& warning : warnings) {
    if (!tell(run, "warning: " + warning)) return false;
  }
  return true;
}

int64_t fileSize(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

// The region's file of every format the run writes, each listed in its manifest entry. A format may
// write nothing for a region (netCDF for a region without any cell).
bool writeFormats(Extraction& run, const RegionOutput& out, ManifestRegion& entry) {
  std::string error;
  for (size_t f = 0; f < kOutputFormats.size(); ++f) {
    if (!run.options.formats[f] || kOutputFormats[f].scope != FormatScope::Region) continue;
    const std::string name = out.region.fileStem + std::string(kOutputFormats[f].suffix);
    if (!kOutputFormats[f].write(out, stagedPath(run.staged, name), error)) return fail(run, error);
    if (const int64_t size = fileSize(stagedPath(run.staged, name)); size >= 0) {
      entry.files.push_back({name, size});
      run.written.push_back(name);
    }
  }
  return true;
}

// One region: its files, its rows of the run's tables, its warnings, its manifest entry and its line
// of the summary.
bool writeRegion(Extraction& run, Region& region, const YearLines& lines, RegionSeries& own) {
  RegionData data = regionData(region, run.values, run.source.grid, run.source.centres, own);
  region.cellsSaved = static_cast<int32_t>(std::count_if(data.cells.begin(), data.cells.end(), keptCell));
  ManifestRegion entry = manifestRegion(data, region.cellsSaved);
  std::optional<RegionMean> mean;
  std::vector<std::string> warnings;
  if (!data.outsideWarning.empty()) warnings.push_back(data.outsideWarning);
  UnshownValues unshown;
  const RegionOutput out{data,  run.info,  run.source.tags, lines, run.land, run.options.ncDeflate,
                         &mean, &warnings, &unshown};
  std::string error;
  if (!writeFormats(run, out, entry)) return false;
  if (!addRegionToTables(run.tables, out, error)) return fail(run, error);
  if (unshown.count > 0) warnings.push_back(unshownValuesWarning(data, unshown, run.options.formats));
  if (region.cellsSaved == 0) {
    const std::string files = withoutLandText(run.options.formats, data.fileStem, !data.cells.empty());
    entry.warning =
        region.name + " " + data.noLandWarning + (files.empty() ? "" : "; written without values: " + files);
    warnings.push_back("region " + entry.warning);
  }
  for (const std::string& warning : warnings) {
    if (!tell(run, "warning: " + warning)) return false;
  }
  run.manifest.regions.push_back(std::move(entry));
  run.summary += region.name + ": " + std::to_string(region.cellsDefined) + " cells defined, " +
                 std::to_string(region.cellsSaved) + " saved" +
                 (data.summaryNote.empty() ? "" : " (" + data.summaryNote + ")") + "\n";
  if (run.options.formats[kSvgFormat]) {
    // The overview draws where the regions are; their values stay behind (the next region's copy
    // takes the place of this one's).
    for (RegionCell& cell : data.cells) cell.series = CellSeries{nullptr, nullptr, 0};
    run.pictured.push_back(std::move(data));
  }
  return true;
}

// Every region's files, from the values in memory. Their time of making is taken once the values are
// read, not when the run started.
bool writeRegionFiles(Extraction& run) {
  run.info.createdUtc = isoUtc(std::time(nullptr));
  const YearLines lines = prepareYearLines(run.yrmin, yearCount(run));
  RegionSeries own;  // the region's values, when the pass keeps them in a file
  for (Region& region : run.regions) {
    if (!writeRegion(run, region, lines, own)) return false;
  }
  return true;
}

// The run's own files: its tables, the overview of all regions, and last the manifest, which lists
// every file.
bool writeRunFiles(Extraction& run) {
  std::string error;
  Manifest& manifest = run.manifest;
  if (!closeRunTables(run.tables, manifest.files, error)) return fail(run, error);
  if (run.options.formats[kSvgFormat]) {
    const std::string overview = stagedPath(run.staged, "overview.svg");
    if (!writeOverviewSvg(run.pictured, run.land, overview, error)) return fail(run, error);
    manifest.files.push_back({"overview.svg", fileSize(overview)});
  }
  for (const ManifestFile& file : manifest.files) run.written.push_back(file.name);
  if (!writeManifest(manifest, stagedPath(run.staged, "manifest.json"), error)) return fail(run, error);
  run.written.push_back("manifest.json");
  return true;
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

// The stage replaces the previous run's files. The summary goes out once the files may replace them,
// and before they do: a summary that cannot be written fails the run while the folder still holds
// the previous one.
bool commit(Extraction& run) {
  const auto printSummary = [&run](std::string& failure) { return say(1, run.summary, failure); };
  std::string error;
  return commitStage(run.staged, run.written, runInputs(run.options, run.source), printSummary, error) ||
         fail(run, error);
}

int extract(const ExtractOptions& options) {
  Extraction run(options);
  if (!openSource(run) || !resolveRegions(run) || !checkOutput(run)) return stopped(run.stop);
  if (options.dryRun) return showRegions(run) ? 0 : stopped(run.stop);
  if (!plan(run) || !onePass(run) || !writeRegionFiles(run) || !writeRunFiles(run) || !commit(run)) {
    return stopped(run.stop);
  }
  return 0;
}

}  // namespace

int runExtract(const ExtractOptions& options) {
  int stream = 0;
  std::string reason;
  if (!holdMissingConsoleStreams(stream, reason)) {
    return stopped(
        {Stop::Kind::Failure, "cannot open a stand-in for console stream " + std::to_string(stream) + ": " + reason});
  }
  return extract(options);
}

int withExtractEnding(const std::function<int()>& work) {
  // Any failure ends the run as the failures it expects do: the stage folder goes as the run
  // unwinds, and one line says why.
  try {
    return work();
  } catch (const std::bad_alloc&) {
    return stopped({Stop::Kind::Failure, "out of memory (Cannot allocate memory)"});
  } catch (const std::exception& failure) {
    return stopped({Stop::Kind::Failure, std::string("unexpected failure: ") + failure.what()});
  } catch (...) {
    return stopped({Stop::Kind::Failure, "unexpected failure"});
  }
}
