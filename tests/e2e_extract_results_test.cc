// What `gridsifter extract` tells and writes of its regions, through the real program: a region
// without land is written alike whether box or point, and the warning and the manifest say what was
// written; the run's table holds every region's rows; each region's line says where a point's cell
// lies; the manifest names the data file by its absolute path.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/command_run.h"
#include "support/extract_files.h"
#include "support/file_contents.h"
#include "support/program_run.h"

namespace fs = std::filesystem;

namespace {

// The single shared sample file that every run in this file reads; each run below asks only for
// 1901.
std::string sampleData() { return sharedSampleFile(1); }

CommandRun extract(const std::vector<std::string>& arguments, const std::string& folder) {
  // The fixed arguments come first and each test's own are appended, so a test can add `--out`,
  // `--format` and its regions but cannot replace `--data`.
  std::vector<std::string> all{"extract", "--data", sampleData(), "--years", "1901", "--quiet"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return runCommand(GRIDSIFTER_PROGRAM, all, folder);
}

// Standard output of a shell command, or "" when it fails.
std::string shellOutput(const std::string& command) {
  std::string out;
  // `popen` runs the command through the shell, so quoting in `command` is the caller's job; a
  // failed `popen` returns the empty string.
  FILE* const pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  // `pclose` gives the command's wait status, so any nonzero exit throws away whatever output was
  // read and yields "".
  return pclose(pipe) == 0 ? out : "";
}

// `command -v` prints the program's path and succeeds only when it is found; otherwise
// `shellOutput` gives "" and this returns false.
bool haveCommand(const char* name) { return !shellOutput(std::string("command -v ") + name).empty(); }

// The rows of a CSV file after its header, each after `prefix`.
std::string rowsAfter(const std::string& prefix, const std::string& csv) {
  std::string rows;
  // The loop starts after the first newline, which skips the header row.
  for (size_t start = csv.find('\n') + 1; start < csv.size();) {
    const size_t end = csv.find('\n', start);
    // The length `end - start + 1` keeps each row's newline. For example, prefix "alps," and csv
    // "h\n1,2\n" give "alps,1,2\n", which can be compared directly with the body of `table.csv`.
    rows += prefix + csv.substr(start, end - start + 1);
    start = end + 1;
  }
  return rows;
}

TEST(ExtractResults, ABoxAtSeaAndAPointWithoutLandAreWrittenAlike) {
  struct Case {
    std::vector<std::string> region;
    std::string name;
    std::string line;     // its line on standard output
    std::string warning;  // after "warning: region ", up to the list of files
    int rows, columns;    // of its netCDF file
  };
  // The box spans 1 to -1 north and -139 to -141 east. On the half-degree grid that is four rows
  // and four columns, so 16 cells, all sea. The point defines a single cell.
  const std::vector<Case> cases = {
      {{"--box", "ocean=1,-1,-139,-141"},
       "ocean",
       "ocean: 16 cells defined, 0 saved\n",
       "ocean holds no land cell",
       4,
       4},
      {{"--point", "sea=0,-140"},
       "sea",
       "sea: 1 cells defined, 0 saved (no land cell within 111.2 km of the point)\n",
       "sea has no land cell within 111.2 km of the point",
       1,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = makeProgramFolder();
    // All five per-region formats are asked for, so the warning has to name what each one was
    // written as.
    std::vector<std::string> arguments{"--out", folder + "/out", "--format", "tsf,xy,csv,nc,svg"};
    arguments.insert(arguments.end(), c.region.begin(), c.region.end());
    const CommandRun run = extract(arguments, folder);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, c.line);
    const std::string& n = c.name;
    const std::string warning = c.warning + "; written without values: " + n + ".TSF (empty), " + n + ".XY (empty), " +
                                n + ".csv (header only), " + n + ".nc (fill values only), " + n +
                                ".svg (no value on its map)";
    // The whole standard error must be exactly this one line, so any extra warning fails the case.
    EXPECT_EQ(run.err, "gridsifter extract: warning: region " + warning + "\n");
    const std::string out = folder + "/out/" + n;
    EXPECT_EQ(readFile(out + ".TSF"), "");
    EXPECT_EQ(readFile(out + ".XY"), "");
    EXPECT_EQ(readFile(out + ".csv"), "lon,lat,year,month,value\n");
    // Only the existence of the netCDF file is checked here; its dimensions and values are checked
    // through `ncdump` below, when that tool is present.
    ASSERT_TRUE(fileExists(out + ".nc"));
    const std::string manifest = readFile(folder + "/out/manifest.json");
    EXPECT_NE(manifest.find("\"warning\": \"" + warning + "\""), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("{\"name\": \"" + n + ".nc\", \"size\": "), std::string::npos) << manifest;
    // The map says it in the warning's words.
    const std::string reach = "within 111.2 km of the point";
    // The map carries the reach text only in the point case; the box's warning has none.
    EXPECT_EQ(readFile(out + ".svg").find("no land cell " + reach) != std::string::npos,
              c.warning.find(reach) != std::string::npos);
    // Without `ncdump` the test still passes and prints a note instead of failing.
    if (!haveCommand("ncdump")) {
      std::printf("ncdump is missing (Debian package netcdf-bin): the netCDF files are not looked into\n");
    } else {
      const std::string header = shellOutput("ncdump -h '" + out + ".nc'");
      EXPECT_NE(header.find("lat = " + std::to_string(c.rows) + " ;"), std::string::npos) << header;
      EXPECT_NE(header.find("lon = " + std::to_string(c.columns) + " ;"), std::string::npos) << header;
      // Every value the fill value: ncdump shows each as "_".
      std::string values = shellOutput("ncdump -v scpdsi '" + out + ".nc'");
      // The search starts after "data:" so that mentions of `scpdsi` in the header are skipped; 8
      // is the length of "scpdsi =".
      values = values.substr(values.find("scpdsi =", values.find("data:")) + 8);
      size_t fills = 0, others = 0;
      for (char ch : values) {
        fills += ch == '_';
        // Any digit in the data section would be a real value rather than a fill.
        others += (ch >= '0' && ch <= '9');
      }
      // One fill is expected per month and cell: 12 × 4 × 4 = 192 for the ocean box, 12 for the
      // point.
      EXPECT_EQ(fills, static_cast<size_t>(12 * c.rows * c.columns));
      EXPECT_EQ(others, 0u);
    }
    // Each case gets a fresh folder, and the folder is removed afterwards.
    fs::remove_all(folder);
  }
}

TEST(ExtractResults, TheRunsTablesHoldEveryRegionsRows) {
  const std::vector<std::string> regions = {"--box",   "alps=48,43.5,16,5", "--box",   "pacific=10,-10,-170,170",
                                            "--point", "zurich=47.37,8.54", "--point", "sea=0,-140"};
  const std::vector<std::string> names = {"alps", "pacific", "zurich", "sea"};
  struct Case {
    std::string formats;
    std::vector<std::string> runFiles;  // beside the regions' own files
  };
  const std::vector<Case> cases = {
      {"csv,mean,table", {"manifest.json", "table.csv", "table.mean.csv"}},
      {"csv,table", {"manifest.json", "table.csv"}},
      // Only the tables of the formats chosen: no table.csv without csv.
      {"TABLE,mean,svg", {"manifest.json", "overview.svg", "table.mean.csv"}},
  };
  // The reference rows come from the first run only, because only "csv,mean,table" writes both the
  // per-region `.csv` and `.mean.csv` files. The later runs are compared against these.
  std::string tableRows, meanRows;  // every region's rows of the first run, each after its name
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formats);
    const std::string folder = makeProgramFolder();
    std::vector<std::string> arguments{"--out", folder + "/out", "--format", c.formats};
    arguments.insert(arguments.end(), regions.begin(), regions.end());
    const CommandRun run = extract(arguments, folder);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::string out = folder + "/out/";
    if (tableRows.empty()) {
      for (const std::string& name : names) {
        tableRows += rowsAfter(name + ",", readFile(out + name + ".csv"));
        meanRows += rowsAfter(name + ",", readFile(out + name + ".mean.csv"));
      }
    }
    // `table.csv` must exist exactly when the regions' own CSV files do.
    EXPECT_EQ(fileExists(out + "table.csv"), fileExists(out + names[0] + ".csv"));
    std::vector<std::string> runFiles;
    for (const std::string& entry : folderEntries(out)) {
      // `rfind` from position 0 is a starts-with test. For example, "alps.TSF" counts as the
      // region's own file, while "table.csv" and "overview.svg" count as the run's files.
      const bool own =
          std::any_of(names.begin(), names.end(), [&](const std::string& n) { return entry.rfind(n + ".", 0) == 0; });
      if (!own) runFiles.push_back(entry);
    }
    EXPECT_EQ(runFiles, c.runFiles);
    if (fileExists(out + "table.csv")) {
      EXPECT_EQ(readFile(out + "table.csv"), "region,lon,lat,year,month,value\n" + tableRows);
    }
    if (fileExists(out + "table.mean.csv")) {
      EXPECT_EQ(readFile(out + "table.mean.csv"), "region,year,month,mean,cells\n" + meanRows);
    }
    const std::string manifest = readFile(out + "manifest.json");
    // The manifest must list one run table together with its actual size on disk.
    const std::string table = fileExists(out + "table.csv") ? "table.csv" : "table.mean.csv";
    EXPECT_NE(
        manifest.find("{\"name\": \"" + table + "\", \"size\": " + std::to_string(fs::file_size(out + table)) + "}"),
        std::string::npos)
        << manifest;
    fs::remove_all(folder);
  }
  // `sea.csv` holds only its header, so `rowsAfter` added nothing under that name.
  EXPECT_EQ(tableRows.find("sea,"), std::string::npos) << "a region without land has no rows";
}

TEST(ExtractResults, EachLineSaysWhereAPointsCellIsAndTheManifestWhereTheDataAre) {
  struct Case {
    std::vector<std::string> region;
    std::string line;
  };
  // Each case's `line` is the exact text the run must print for it, in the order the regions are
  // given.
  const std::vector<Case> cases = {
      {{"--point", "zurich=47.37,8.54"},
       "zurich: 1 cells defined, 1 saved (its cell: 47.25°N 8.75°E, 20.7 km from the point)"},
      {{"--point", "coast=43.0,-9.9"},
       "coast: 1 cells defined, 1 saved (its cell is sea: moved to the nearest land cell, 42.75°N 9.25°W, 59.8 km from "
       "the point)"},
      {{"--point", "sea=0,-140"}, "sea: 1 cells defined, 0 saved (no land cell within 111.2 km of the point)"},
      {{"--box", "alps=48,43.5,16,5"}, "alps: 198 cells defined, 198 saved"},
  };
  // The data file by a relative path through a link: the manifest names the file itself.
  const std::string folder = makeProgramFolder();
  fs::create_directory(folder + "/data");
  // The link sits inside `data`, and the path below also contains `..`. Only `realpath` resolves
  // both, giving the name the manifest is expected to carry.
  fs::create_symlink(sampleData(), folder + "/data/link.dat");
  // `runCommand` is called directly because `extract()` would supply the sample's own path as
  // `--data`.
  std::vector<std::string> arguments{
      "extract", "--data", "data/../data/link.dat", "--years", "1901", "--quiet", "--out", "out", "--format", "xy"};
  std::string expected;
  // All regions go into one run, so standard output must hold their lines in argument order.
  for (const Case& c : cases) {
    arguments.insert(arguments.end(), c.region.begin(), c.region.end());
    expected += c.line + "\n";
  }
  const CommandRun run = runCommand(GRIDSIFTER_PROGRAM, arguments, folder);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, expected);
  char real[PATH_MAX];
  // `PATH_MAX` bounds the buffer `realpath` writes into.
  ASSERT_NE(realpath(sampleData().c_str(), real), nullptr);
  const std::string manifest = readFile(folder + "/out/manifest.json");
  // The test matches the manifest's exact layout, including the newline and the four-space indent,
  // after "path".
  EXPECT_NE(manifest.find("\"data_file\": {\n    \"path\": \"" + std::string(real) + "\",\n"), std::string::npos)
      << manifest;
  fs::remove_all(folder);
}

}  // namespace
