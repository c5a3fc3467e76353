// `gridsifter extract` through the real program: its time-series and cell list files equal the
// dialog's for the same box, many regions in one pass equal one run each, points find their cell,
// bad invocations and failing runs leave the output folder as it was, and a dry run reads nothing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/command_run.h"
#include "support/data_fixture.h"
#include "support/dialog_extraction.h"
#include "support/extract_files.h"
#include "support/file_contents.h"
#include "support/program_run.h"
#include "support/temp_path.h"

namespace fs = std::filesystem;

namespace {

// Two years of the sample data, made once for all tests of this process.
std::string sampleFile() {
  const std::string path = sharedSampleFile(2);
  EXPECT_NE(path, "");
  return path;
}

CommandRun extract(const std::vector<std::string>& arguments, const std::string& folder) {
  std::vector<std::string> all{"extract"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return runCommand(GRIDSIFTER_PROGRAM, all, folder);
}

struct DialogFiles {
  bool written = false;
  std::string timeSeries;
  std::string cellList;
};

// The dialog's files for a box typed as it is given here, over `yrmin`..`yrmax`.
DialogFiles dialogFiles(const std::vector<std::string>& box, const std::string& yrmin, const std::string& yrmax) {
  const std::string folder = makeProgramFolder();
  fs::create_symlink(sampleFile(), folder + "/" + std::string(kDataFileName));
  const ProgramRun run = runProgram(folder, dialogAnswers(box, yrmin, yrmax));
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  DialogFiles files;
  const std::string tsf = folder + "/" + std::string(kTimeSeriesFileName);
  files.written = fileExists(tsf);
  files.timeSeries = readFile(tsf);
  files.cellList = readFile(folder + "/" + std::string(kCellListFileName));
  fs::remove_all(folder);
  return files;
}

TEST(Extract, TimeSeriesAndCellListEqualTheDialogsForTheSameBox) {
  // North, south, east, west as the dialog takes them (with a decimal point).
  const std::vector<std::vector<std::string>> boxes = {
      {"45.0", "30.0", "20.0", "-10.0"},      // ordinary
      {"10.0", "-10.0", "-170.0", "170.0"},   // across the 180-degree meridian
      {"45.0", "30.0", "0.3", "0.1"},         // one column
      {"45.1", "44.6", "20.0", "-10.0"},      // one row
      {"90.0", "80.0", "180.0", "-180.0"},    // the northern pole's rows
      {"-60.0", "-90.0", "180.0", "-180.0"},  // the southern pole's rows
      {"90.0", "-90.0", "180.0", "-180.0"},   // the whole globe
      {"90.0", "-90.0", "179.75", "179.75"},  // the last column alone
      {"90.0", "89.5", "-179.5", "-180.0"},   // the first cell alone
      {"0.5", "0.0", "10.0", "10.2"},         // across the meridian, the segments touching
      {"60.0", "55.0", "-179.0", "179.0"},    // across the meridian at the sample's islands
  };
  const std::string out = makeTempFolder("out");
  for (const std::vector<std::string>& box : boxes) {
    SCOPED_TRACE(box[0] + " " + box[1] + " " + box[2] + " " + box[3]);
    const DialogFiles dialog = dialogFiles(box, "1901", "1902");
    const CommandRun run = extract({"--data", sampleFile(), "--out", out, "--format", "tsf,xy", "--years", "1901-1902",
                                    "--box", "b=" + box[0] + "," + box[1] + "," + box[2] + "," + box[3]},
                                   out);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(dialog.written);
    EXPECT_EQ(readFile(out + "/b.TSF"), dialog.timeSeries);
    EXPECT_EQ(readFile(out + "/b.XY"), dialog.cellList);
  }
}

TEST(Extract, ManyRegionsInOnePassEqualOneRunEach) {
  const std::vector<std::string> regions = {
      "--box",   "europe=60,35,30,-10", "--box",   "overlap=50,40,10,0", "--box", "pacific=20,-20,-160,160",
      "--point", "london=51.5,-0.12",   "--point", "sea=0,-140"};
  const std::string together = makeTempFolder("out");
  std::vector<std::string> all{"--data", sampleFile(), "--out", together, "--years", "1902"};
  all.insert(all.end(), regions.begin(), regions.end());
  const CommandRun run = extract(all, together);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  for (size_t k = 0; k < regions.size(); k += 2) {
    const std::string name = regions[k + 1].substr(0, regions[k + 1].find('='));
    SCOPED_TRACE(name);
    EXPECT_NE(run.out.find(name + ": "), std::string::npos) << run.out;
    const std::string alone = makeTempFolder("out");
    ASSERT_EQ(extract({"--data", sampleFile(), "--out", alone, "--years", "1902", regions[k], regions[k + 1]}, alone)
                  .exitStatus,
              0);
    for (const char* suffix : {".TSF", ".XY", ".csv"}) {
      EXPECT_EQ(readFile(together + "/" + name + suffix), readFile(alone + "/" + name + suffix)) << suffix;
    }
  }
  EXPECT_TRUE(fileExists(together + "/manifest.json"));
}

// One year: land in rows 100..110, columns 300..310 and in the rows 170..171 at both ends of the
// row (columns 1 and 720, astride the 180-degree meridian); sea everywhere else.
const std::string& pointsFile() {
  static const std::string path = [] {
    const std::string folder = makeTempFolder("points");
    const auto land = [](int row, int column) {
      return (row >= 100 && row <= 110 && column >= 300 && column <= 310) ||
             (row >= 170 && row <= 171 && (column == 1 || column == 720));
    };
    writeFile(folder + "/points.dat", makeDataText(1, [&](int, int month, int row) {
                return fieldsRecord(720, [&](int column) {
                  return land(row, column)
                             ? 0.01f * static_cast<float>(row) + 0.0001f * static_cast<float>(column * 100 % 100) +
                                   static_cast<float>(month)
                             : -99.99f;
                });
              }));
    return folder + "/points.dat";
  }();
  return path;
}

TEST(Extract, PointsTakeTheirCellOrTheNearestLandWithinReach) {
  struct Case {
    std::string point;
    bool hasCell;
    double lon, lat;  // the chosen cell's centre
  };
  // Row r is centred at 89.75 - 0.5 (r - 1), column c at -179.75 + 0.5 (c - 1).
  const std::vector<Case> cases = {
      {"40.1,-30.1", true, -30.25, 40.25},  // a land cell: its own
      {"40.1,-24.2", true, -25.25, 40.25},  // sea, land two cells west
      {"40.1,-20.0", false, 0, 0},          // sea, no land within 111.2 km
      {"40.0,-30.0", true, -30.25, 40.25},  // on the corner of four land cells: the north-western
      {"5.2,180", true, 179.75, 5.25},      // on the meridian: the western cell
      {"5.2,-179.9", true, -179.75, 5.25},  // just east of the meridian
      {"5.0,170", false, 0, 0},             // far west of the meridian's land
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point);
    const std::string out = makeTempFolder("out");
    const CommandRun run =
        extract({"--data", pointsFile(), "--out", out, "--years", "1901", "--point", "p=" + c.point}, out);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::string list = readFile(out + "/p.XY");
    double lon = 0, lat = 0;
    EXPECT_EQ(std::sscanf(list.c_str(), "%lf %lf", &lon, &lat) == 2, c.hasCell) << list;
    if (c.hasCell) {
      EXPECT_EQ(lon, c.lon);
      EXPECT_EQ(lat, c.lat);
      EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 1);
    }
    EXPECT_EQ(run.out.substr(0, run.out.find(" (")),
              c.hasCell ? "p: 1 cells defined, 1 saved" : "p: 1 cells defined, 0 saved");
    EXPECT_EQ(run.err.find("warning") != std::string::npos, !c.hasCell) << run.err;
  }
}

TEST(Extract, BadInvocationsWriteNothing) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--box", "b=45,30,20"}, "--box"},
      {{"--box", "b=45,30,200,-10"}, "200"},
      {{"--box", "b=30,45,20,-10"}, "--box"},
      {{"--box", "b=45.2,45,20,-10"}, "no cell centre"},
      {{"--box", "b=45,30,20,-10", "--years", "1900-1902"}, "1900"},
      // The years are checked against the data file's own.
      {{"--box", "b=45,30,20,-10", "--years", "1900-2000"},
       "gridsifter extract: --years '1900-2000': the year 1900 is not within 1901-2016, the years of the data file\n"},
      {{"--box", "b=45,30,20,-10", "--years", "2017"}, "the year 2017 is not within 1901-2016"},
      {{"--box", "b=45,30,20,-10", "--format", "tsf,xls"}, "xls"},
      {{"--box", "b=45,30,20,-10", "--box", "b=40,30,20,-10"}, "b"},
      {{"--frobnicate"}, "--frobnicate"},
      {{}, "region"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.arguments) line += a + " ";
    SCOPED_TRACE(line);
    const std::string folder = makeTempFolder("out");
    std::vector<std::string> arguments{"--data", sampleFile(), "--out", folder + "/out"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const CommandRun run = extract(arguments, folder);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fileExists(folder + "/out"));
  }
}

TEST(Extract, AFailingDataFileLeavesTheOutputFolderAsItWas) {
  // March 1901, row 95, column 350 of the sample turned into a bad field: inside the box below.
  const std::string folder = makeTempFolder("out");
  std::string data = readFile(sampleFile());
  const size_t record = (2 * 360 + 94) * 4321;
  data.replace(record + 349 * 6, 6, " 1x.00");
  writeFile(folder + "/bad.dat", data);
  const std::string out = folder + "/out";
  fs::create_directory(out);
  writeFile(out + "/europe.TSF", "an earlier run's file\n");
  const CommandRun run = extract({"--data", folder + "/bad.dat", "--out", out, "--box", "europe=50,40,0,-10"}, folder);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_NE(run.err.find("record 815"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("europe"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("grid column 350"), std::string::npos) << run.err;
  EXPECT_EQ(folderEntries(out), std::vector<std::string>{"europe.TSF"});
  EXPECT_EQ(readFile(out + "/europe.TSF"), "an earlier run's file\n");
}

TEST(Extract, ADataFileCutShortWhileItIsReadEndsWhereTheShorterFileEnds) {
  // Ten years of the sample, cut to one year right after the run has started: whenever the cut comes
  // before the run has read the first year, the run ends at the first record of the second year.
  const std::string folder = makeTempFolder("out");
  const std::string data = folder + "/long.dat";
  ASSERT_TRUE(makeSampleFile(data, 10));
  const std::string out = folder + "/out";
  fs::create_directory(out);
  writeFile(out + "/europe.TSF", "an earlier run's file\n");
  const StartedCommand started = startCommand(
      GRIDSIFTER_PROGRAM,
      {"extract", "--data", data, "--years", "1901-1910", "--out", out, "--box", "europe=50,40,0,-10"}, folder);
  fs::resize_file(data, 4320 * 4321);
  const CommandRun run = finishCommand(started);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_NE(run.err.find("ends at record 4321 (January 1902, grid row 1)"), std::string::npos) << run.err;
  EXPECT_EQ(folderEntries(out), std::vector<std::string>{"europe.TSF"});
  EXPECT_EQ(readFile(out + "/europe.TSF"), "an earlier run's file\n");
}

TEST(Extract, AnInterruptedRunLeavesTheOutputFolderAsItWas) {
  // The data file is a pipe that this test feeds: the run waits in its read until it is stopped.
  const std::string folder = makeTempFolder("out");
  const std::string pipePath = folder + "/data.fifo";
  ASSERT_EQ(mkfifo(pipePath.c_str(), 0600), 0);
  const std::string out = folder + "/out";
  fs::create_directory(out);
  writeFile(out + "/europe.XY", "kept\n");
  const StartedCommand started = startCommand(
      GRIDSIFTER_PROGRAM, {"extract", "--data", pipePath, "--out", out, "--box", "europe=50,40,0,-10"}, folder);
  FILE* const feed = std::fopen(pipePath.c_str(), "w");
  ASSERT_NE(feed, nullptr);
  const std::string month = readFile(sampleFile()).substr(0, 360 * 4321);
  std::fwrite(month.data(), 1, month.size(), feed);
  std::fflush(feed);
  // The stage folder is made (beside the output folder's lock file) before the data file is read;
  // once the first month is through, the run is surely under way.
  const auto staged = [&] {
    const std::vector<std::string> entries = folderEntries(out);
    return std::any_of(entries.begin(), entries.end(),
                       [](const std::string& name) { return name.rfind(".gridsifter-partial-", 0) == 0; });
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!staged() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(staged());
  kill(started.pid, SIGTERM);
  const CommandRun run = finishCommand(started);
  std::fclose(feed);
  EXPECT_EQ(run.exitStatus, -1);
  EXPECT_EQ(folderEntries(out), std::vector<std::string>{"europe.XY"});
  EXPECT_EQ(readFile(out + "/europe.XY"), "kept\n");
}

TEST(Extract, ADryRunReadsNothing) {
  // A pipe nobody writes to: a run that opened it to read would wait for ever.
  const std::string folder = makeTempFolder("out");
  const std::string pipePath = folder + "/data.fifo";
  ASSERT_EQ(mkfifo(pipePath.c_str(), 0600), 0);
  const CommandRun run = extract({"--data", pipePath, "--out", folder + "/out", "--dry-run", "--box",
                                  "europe=45,30,20,-10", "--box", "pacific=10,-10,-170,170", "--point", "p=51.4,-0.12"},
                                 folder);
  EXPECT_FALSE(run.hung);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.out.find("europe: box 45,30,20,-10: rows 91-120 (44.75 to 30.25), columns 341-400 (-9.75 to 19.75), "
                         "1800 cells defined\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("crosses the 180-degree meridian"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("p: point 51.4,-0.12: cell row 78, column 360"), std::string::npos) << run.out;
  EXPECT_FALSE(fileExists(folder + "/out"));
}

}  // namespace
