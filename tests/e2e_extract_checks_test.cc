// What `gridsifter extract` checks before it reads a value, through the real program: a dry run fails
// wherever and however the run would, shows each box's columns as they are, gives names that would
// share a file a suffix, and reads regions files by their columns' names with quotes and comments.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/command_run.h"
#include "support/extract_files.h"
#include "support/file_contents.h"
#include "support/program_run.h"
#include "support/sanitizer_build.h"

namespace fs = std::filesystem;

namespace {

// A folder with a copy of the program (without the netCDF module beside it) and a data file whose
// values are never read by these runs: a dry run looks at its first line only, and each run here ends
// before it would read more.
struct Place {
  std::string folder = makeProgramFolder();
  std::string data = folder + "/data.dat";
  Place() { writeFile(data, "  1.00 -99.99\n"); }
  ~Place() { fs::remove_all(folder); }
};

CommandRun extract(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder) {
  std::vector<std::string> all{"extract"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return runCommand(program, all, folder);
}

TEST(ExtractChecks, ADryRunFailsWhereTheRunWouldAndSaysTheSame) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;  // {folder} stands for the place's folder
    std::string message;                 // the whole of standard error, {folder} as above
    bool copiedProgram = false;          // the program alone in the folder: no netCDF module beside it
  };
  const std::vector<Case> cases = {
      {"a data file that is not there",
       {"--data", "/nonexistent/scpdsi.dat"},
       "gridsifter extract: cannot open the data file /nonexistent/scpdsi.dat: No such file or directory\n"},
      {"a folder as the data file", {"--data", "{folder}"}, "gridsifter extract: the data file {folder} is a folder\n"},
      {"no data file named and none where it is looked for",
       {},
       "gridsifter extract: no data file: scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new is neither in the current folder "
       "nor in "},
      {"a plain file as the output folder",
       {"--data", "{folder}/data.dat", "--out", "{folder}/data.dat"},
       "gridsifter extract: the output folder {folder}/data.dat is not a folder\n"},
      {"an output folder below a plain file",
       {"--data", "{folder}/data.dat", "--out", "{folder}/data.dat/new/out"},
       "gridsifter extract: the output folder {folder}/data.dat is not a folder\n"},
      {"netCDF without the module",
       {"--data", "{folder}/data.dat", "--format", "nc"},
       "gridsifter extract: cannot load the netCDF module gridsifter-netcdf.so: ",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Place place;
    const auto fill = [&](std::string text) {
      for (size_t at = text.find("{folder}"); at != std::string::npos; at = text.find("{folder}", at))
        text.replace(at, 8, place.folder);
      return text;
    };
    std::vector<std::string> arguments;
    for (const std::string& a : c.arguments) arguments.push_back(fill(a));
    arguments.insert(arguments.end(), {"--box", "europe=45,30,20,-10", "--point", "p=51.4,-0.12"});
    const std::string program = c.copiedProgram ? place.folder + "/gridsifter" : GRIDSIFTER_PROGRAM;
    const std::vector<std::string> before = folderEntries(place.folder);
    const CommandRun run = extract(program, arguments, place.folder);
    arguments.push_back("--dry-run");
    const CommandRun dry = extract(program, arguments, place.folder);
    EXPECT_EQ(run.exitStatus, 2) << run.err;
    EXPECT_EQ(dry.exitStatus, 2) << dry.err;
    EXPECT_EQ(dry.err, run.err);
    EXPECT_EQ(run.err.substr(0, fill(c.message).size()), fill(c.message));
    EXPECT_EQ(dry.out, "");
    EXPECT_EQ(folderEntries(place.folder), before) << "nothing made";
  }

  // What passes: the dry run prints each region's cells, loads the module and makes no folder.
  Place place;
  const CommandRun dry = extract(GRIDSIFTER_PROGRAM,
                                 {"--data", place.data, "--out", place.folder + "/new/out", "--dry-run", "--format",
                                  "nc,svg", "--box", "europe=45,30,20,-10"},
                                 place.folder);
  EXPECT_EQ(dry.exitStatus, 0) << dry.err;
  EXPECT_EQ(dry.out.rfind("europe: box 45,30,20,-10: rows 91-120", 0), 0u) << dry.out;
  EXPECT_FALSE(fileExists(place.folder + "/new"));
}

TEST(ExtractChecks, ADryRunShowsTheColumnsABoxHolds) {
  struct Case {
    std::string box;
    std::string line;  // what the dry run prints after "b: box ...: "
  };
  const std::vector<Case> cases = {
      {"10,0,20,-10", "rows 161-180 (9.75 to 0.25), columns 341-400 (-9.75 to 19.75), 1200 cells defined"},
      {"10,-10,-170,170",
       "rows 161-200 (9.75 to -9.75), columns 1-20 and 701-720 (170.25 across the 180-degree meridian to -170.25), "
       "1600 cells defined, crosses the 180-degree meridian"},
      // Given across the meridian, with cells on one side of it only.
      {"10,0,-170,179.9", "rows 161-180 (9.75 to 0.25), columns 1-20 (-179.75 to -170.25), 400 cells defined"},
      {"0.5,0,-179.5,180", "rows 180-180 (0.25 to 0.25), columns 1-1 (-179.75 to -179.75), 1 cells defined"},
      {"10,0,0,180", "rows 161-180 (9.75 to 0.25), columns 1-360 (-179.75 to -0.25), 7200 cells defined"},
      {"10,0,-180,170", "rows 161-180 (9.75 to 0.25), columns 701-720 (170.25 to 179.75), 400 cells defined"},
      // Edges through rows and columns of centres: all four keep theirs (the dialog's same box holds 1 cell).
      {"41.25,40.75,-3.75,-4.25", "rows 98-99 (41.25 to 40.75), columns 352-353 (-4.25 to -3.75), 4 cells defined"},
  };
  Place place;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    const CommandRun dry =
        extract(GRIDSIFTER_PROGRAM, {"--data", place.data, "--dry-run", "--box", "b=" + c.box}, place.folder);
    EXPECT_EQ(dry.exitStatus, 0) << dry.err;
    const std::string given = c.box;
    EXPECT_EQ(dry.out, "b: box " + given + ": " + c.line + "\n");
  }
}

// Names are free text; files that would share a name, or take one of the run's own, get a suffix, and
// the manifest says which name has which files.
TEST(ExtractChecks, NamesThatWouldShareAFileTakeASuffix) {
  Place place;
  const std::string regions = place.folder + "/r.csv";
  writeFile(regions, "name,north,south,east,west\nAlps,48,43.5,16,5\n\"R\xc3\xado Ebro\",43,40,0,-4\n");
  const CommandRun run = extract(GRIDSIFTER_PROGRAM,
                                 {"--data", sharedSampleFile(1), "--years", "1901", "--out", "out", "--format", "csv",
                                  "--box", "alps=48,43.5,16,5", "--regions", regions, "--box", "Table=1,0,1,0", "--box",
                                  "R\xc3\xado/Ebro=43,40,0,-4", "--point", "Z\xc3\xbcrich, Fluntern=47.37,8.54"},
                                 place.folder);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(folderEntries(place.folder + "/out"),
            (std::vector<std::string>{"Alps-2.csv", "R\xc3\xado_Ebro-2.csv", "R\xc3\xado_Ebro.csv", "Table-2.csv",
                                      "Z\xc3\xbcrich_Fluntern.csv", "alps.csv", "manifest.json"}));
  // The summary and the manifest keep the names as given.
  EXPECT_NE(run.out.find("\nR\xc3\xado Ebro: "), std::string::npos) << run.out;
  const std::string manifest = readFile(place.folder + "/out/manifest.json");
  EXPECT_NE(manifest.find("\"name\": \"R\xc3\xado/Ebro\",\n      \"file_stem\": \"R\xc3\xado_Ebro-2\""),
            std::string::npos)
      << manifest;

  // The same name twice is a usage error: a name tells its region apart in the tables and the summary.
  const CommandRun twice =
      extract(GRIDSIFTER_PROGRAM, {"--data", place.data, "--dry-run", "--regions", regions, "--box", "Alps=1,0,1,0"},
              place.folder);
  EXPECT_EQ(twice.exitStatus, 1);
  EXPECT_NE(twice.err.find("--box 'Alps=1,0,1,0': name 'Alps' is given twice: first at " + regions + ":2"),
            std::string::npos)
      << twice.err;
}

TEST(ExtractChecks, RegionsFilesByColumnNameWithQuotesAndComments) {
  struct Case {
    const char* what;
    std::string text;
    std::string out;  // the dry run's lines, up to each line's second ':'; or
    std::string err;  // the mistake after "gridsifter extract: FILE:"
  };
  const std::vector<Case> cases = {
      {"stations with an id, a label in quotes, comments, a byte order mark and CR LF",
       "\xef\xbb\xbf# stations of the study\r\nid,name,lat,lon,elevation,label\r\n"
       "7,zurich,47.37,8.54,408,\"Z\xc3\xbcrich, Fluntern\"\r\n# not used: 8,bern,46.95,7.45\r\n"
       "9,\"quito\",-0.22,-78.51,2850,\"Quito \"\"Mariscal\"\"\"\r\n",
       "zurich: point 47.37,8.54\nquito: point -0.22,-78.51\n", ""},
      {"boxes with their columns in another order and a note over two lines",
       "west,east,south,north,name,note\n5,16,43.5,48,alps,\"the Alps,\nroughly\"\n-10,20,30,45,europe,\n",
       "alps: box 48,43.5,16,5\neurope: box 45,30,20,-10\n", ""},
      {"a number that is no number, in a quoted field after a label with an umlaut",
       "label,name,lat,lon\n\"Z\xc3\xbcrich\",zurich,\"47,37\",8.54\n", "", "2:17: lat '47,37' is not a number"},
      {"a quote that is not closed", "name,lat,lon\nzurich,47.37,8.54\n\"quito,-0.22,-78.51\n", "",
       "3:1: the quoted field that starts here is not closed"},
      {"a header without a longitude", "id,name,lat\n1,zurich,47.37\n", "",
       "1:1: the first line must be the header, naming the columns name,north,south,east,west (boxes) or name,lat,lon "
       "(points) in any order; 'id,name,lat' has no column lon"},
  };
  Place place;
  const std::string regions = place.folder + "/regions.csv";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(regions);
    writeFile(regions, c.text);
    const CommandRun run =
        extract(GRIDSIFTER_PROGRAM, {"--data", place.data, "--dry-run", "--regions", regions}, place.folder);
    if (!c.err.empty()) {
      EXPECT_EQ(run.exitStatus, 1);
      const std::string expected = "gridsifter extract: " + regions + ":" + c.err;
      EXPECT_EQ(run.err.substr(0, expected.size()), expected);
      continue;
    }
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    std::string heads;
    for (size_t start = 0; start < run.out.size();) {
      const size_t end = run.out.find('\n', start);
      const std::string line = run.out.substr(start, end - start);
      heads += line.substr(0, line.find(':', line.find(':') + 1)) + "\n";
      start = end + 1;
    }
    EXPECT_EQ(heads, c.out);
  }
}

// Short of memory while it reads its regions file, the extract command ends as extract does, not as
// the interactive program ("gridsifter: I/O error while allocating memory").
TEST(ExtractChecks, RunningOutOfMemoryWhileReadingTheRegionsEndsAsExtract) {
#ifdef GRIDSIFTER_TEST_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: a ulimit -v cannot hold it";
#else
  Place place;
  std::string points = "name,lat,lon\n";
  for (int k = 0; k < 100000; ++k) points += "p" + std::to_string(k) + ",1,1\n";
  writeFile(place.folder + "/points.csv", points);
  // 20 MB: the program starts in 8, its 100,000 regions need more.
  const CommandRun run = runCommand(
      "/bin/sh", {"-c", "ulimit -v 20000 && exec \"$0\" extract --regions points.csv --dry-run", GRIDSIFTER_PROGRAM},
      place.folder);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.err, "gridsifter extract: out of memory (Cannot allocate memory)\n");
  EXPECT_EQ(run.out, "");
#endif
}

}  // namespace
