// `gridsifter extract` on unkind inputs and places, through the real program: a data file from a pipe,
// a file that ends early or is not made of lines, values the time-series file cannot show, a netCDF
// file that cannot be written, a path too long for the system. No run reports success for a wrong or
// incomplete result.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/command_run.h"
#include "support/data_fixture.h"
#include "support/extract_files.h"
#include "support/file_contents.h"
#include "support/program_run.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kRecord = 4321;

std::string sampleFile() { return sharedSampleFile(3); }

CommandRun extract(const std::vector<std::string>& arguments, const std::string& folder,
                   const std::vector<std::string>& environment = {}) {
  std::vector<std::string> all{"extract"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return runCommand(GRIDSIFTER_PROGRAM, all, folder, environment);
}

// Every file the runs left in a folder of theirs, with its content.
std::vector<std::pair<std::string, std::string>> files(const std::string& folder) {
  std::vector<std::pair<std::string, std::string>> all;
  for (const std::string& name : folderEntries(folder)) all.emplace_back(name, readFile(folder + "/" + name));
  return all;
}

TEST(ExtractInputs, ADataFileFromAPipeGivesWhatTheFileGives) {
  signal(SIGPIPE, SIG_IGN);  // the run stops reading after its span
  // The pictures need the land of the whole first month, which the pass takes on its way: a pipe is
  // read once, from its start.
  for (const std::string years : {"1901-1902", "1902-1903"}) {
    SCOPED_TRACE(years);
    const std::string folder = makeProgramFolder();
    const std::vector<std::string> arguments = {"--box", "alps=48,43.5,16,5", "--point",     "p=47.4,8.5", "--years",
                                                years,   "--format",          "tsf,csv,svg", "--quiet"};
    std::vector<std::string> fromFile = {"--data", sampleFile(), "--out", "file"};
    fromFile.insert(fromFile.end(), arguments.begin(), arguments.end());
    const CommandRun plain = extract(fromFile, folder);
    ASSERT_EQ(plain.exitStatus, 0) << plain.err;

    const std::string pipePath = folder + "/data.fifo";
    ASSERT_EQ(mkfifo(pipePath.c_str(), 0600), 0);
    std::thread feeder([&] {
      FILE* const pipe = std::fopen(pipePath.c_str(), "w");
      if (pipe == nullptr) return;
      const std::string data = readFile(sampleFile());
      std::fwrite(data.data(), 1, data.size(), pipe);  // a reader that stops early leaves a broken pipe
      std::fclose(pipe);
    });
    std::vector<std::string> fromPipe = {"--data", pipePath, "--out", "pipe"};
    fromPipe.insert(fromPipe.end(), arguments.begin(), arguments.end());
    const CommandRun piped = extract(fromPipe, folder);
    feeder.join();
    ASSERT_EQ(piped.exitStatus, 0) << piped.err;
    EXPECT_EQ(piped.out, plain.out);
    const auto fileFiles = files(folder + "/file");
    const auto pipeFiles = files(folder + "/pipe");
    ASSERT_EQ(fileFiles.size(), pipeFiles.size());
    for (size_t i = 0; i < fileFiles.size(); ++i) {
      if (fileFiles[i].first == "manifest.json") continue;  // it names the data file as given
      EXPECT_EQ(fileFiles[i], pipeFiles[i]) << fileFiles[i].first;
    }
  }
}

TEST(ExtractInputs, AFileThatEndsEarlyIsNamedByItsFirstMissingRecord) {
  const std::string folder = makeProgramFolder();
  // 232 whole records. (A file cut inside a record is named by that record: e2e_hostile_inputs_test.cc.)
  writeFile(folder + "/cut.dat", readFile(sampleFile()).substr(0, 232 * kRecord));
  struct Case {
    std::vector<std::string> arguments;
    std::string where;
  };
  const std::vector<Case> cases = {
      {{"--data", sampleFile(), "--box", "a=48,43.5,16,5", "--years", "2016"},
       "ends at record 12961 (January 1904, grid row 1), before the span does"},
      {{"--data", "cut.dat", "--box", "a=48,43.5,16,5", "--years", "1901"},
       "ends at record 233 (January 1901, grid row 233), before the span does"},
      {{"--data", "cut.dat", "--box", "a=-60,-89,16,5", "--years", "1901"},
       "ends at record 233 (January 1901, grid row 233), before the span does"},
      {{"--data", "cut.dat", "--box", "a=-26,-26.5,16,5", "--years", "1901"},
       "ends at record 233 (January 1901, grid row 233), which region(s) a need"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--out", "out"});
    const CommandRun run = extract(arguments, folder);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.err.find(c.where), std::string::npos) << run.err;
    EXPECT_EQ(folderEntries(folder + "/out"), std::vector<std::string>{});
  }
}

TEST(ExtractInputs, AFileThatIsNotMadeOfLinesEndsTheRunAtOnce) {
  const std::string folder = makeProgramFolder();
  // A line of a megabyte where the file's fifth record would be: passed over, never read.
  std::string data = readFile(sampleFile()).substr(0, 4320 * kRecord);
  data.insert(4 * kRecord, std::string(1 << 20, '1'));
  writeFile(folder + "/long.dat", data);
  struct Case {
    std::string data;
    std::string where;
  };
  const std::vector<Case> cases = {
      // Its first bytes tell it from a data file before any record is read.
      {"/dev/zero", "the data file /dev/zero is neither the fixed-width text data file nor a netCDF file"},
      {"long.dat",
       "long.dat is not a data file of this kind: its record 5 (January 1901, grid row 5) goes on for "
       "more than 65536 characters without a line end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    const CommandRun run =
        extract({"--data", c.data, "--box", "a=48,43.5,16,5", "--years", "1901", "--out", "out"}, folder);
    EXPECT_FALSE(run.hung);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.err.find(c.where), std::string::npos) << run.err;
    EXPECT_EQ(folderEntries(folder + "/out"), std::vector<std::string>{});
  }
}

// A path of exactly `length` characters below `base`: folders of 200 characters, then one shorter.
std::string pathOfLength(const std::string& base, size_t length) {
  std::string path = base;
  while (path.size() + 1 + 200 + 2 < length) path += "/" + std::string(200, 'd');
  return path + "/" + std::string(length - path.size() - 1, 'e');
}

TEST(ExtractInputs, ThePathsOfAnOutputFolderTooDeepAreRefusedBeforeAnythingIsMade) {
  const std::string folder = makeProgramFolder();
  struct Case {
    std::string out;
    std::string box;
  };
  const std::vector<Case> cases = {
      {pathOfLength(folder, 4080), "a=48,43.5,16,5"},                         // the folder fits, its stage does not
      {pathOfLength(folder, 4000), std::string(100, 'n') + "=48,43.5,16,5"},  // a long region name does not
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box.substr(0, 10));
    const CommandRun run = extract({"--data", sampleFile(), "--box", c.box, "--years", "1901", "--out", c.out}, folder);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.err.find("the output folder's path is too long"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("paths are limited to 4095"), std::string::npos) << run.err;
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"gridsifter"});
  }
}

TEST(ExtractInputs, TheCsvHoldsNumbersOrNothing) {
  // January 1901 of three land cells read as a huge number, NaN and INF, and one below -99.99: the
  // time-series file prints ******, the CSV the number or nothing, and a warning names the cells.
  const std::string folder = makeProgramFolder();
  std::string data = readFile(sampleFile()).substr(0, 4320 * kRecord);
  const size_t row = 85;  // 47.75 north
  const auto field = [&](int month, int column) {
    return (static_cast<size_t>(month - 1) * 360 + row - 1) * kRecord + static_cast<size_t>(column - 1) * 6;
  };
  data.replace(field(1, 371), 6, "-99.99");  // a sea cell, to tell them from
  for (int column = 372; column <= 375; ++column) data.replace(field(1, column), 6, "  1.00");  // land
  data.replace(field(2, 372), 6, " 1e+09");
  data.replace(field(3, 373), 6, "   NaN");
  data.replace(field(4, 374), 6, "   INF");
  data.replace(field(5, 375), 6, "-150.0");
  writeFile(folder + "/odd.dat", data);
  const CommandRun run =
      extract({"--data", "odd.dat", "--box", "a=48,47.5,8,5", "--years", "1901", "--out", "out"}, folder);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::string csv = readFile(folder + "/out/a.csv");
  size_t rows = 0, empty = 0;
  for (size_t start = csv.find('\n') + 1; start < csv.size(); start = csv.find('\n', start) + 1) {
    const std::string line = csv.substr(start, csv.find('\n', start) - start);
    const std::string value = line.substr(line.rfind(',') + 1);
    ++rows;
    if (value.empty()) {
      ++empty;
      continue;
    }
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    EXPECT_TRUE(*end == '\0' && std::isfinite(number)) << line;
  }
  EXPECT_GT(rows, 12u);
  // " 1e+09" reads as 1e7: without a decimal point a field has two implied decimals.
  EXPECT_NE(csv.find("5.750,47.750,1901,2,10000000.00\n"), std::string::npos);
  EXPECT_NE(csv.find("6.250,47.750,1901,3,\n"), std::string::npos);
  EXPECT_NE(csv.find("6.750,47.750,1901,4,\n"), std::string::npos);
  EXPECT_NE(csv.find("7.250,47.750,1901,5,-150.00\n"), std::string::npos);
  EXPECT_NE(readFile(folder + "/out/a.TSF").find("******"), std::string::npos);
  EXPECT_NE(run.err.find("warning: region a: 4 value(s) in 4 cell(s) do not fit the .TSF's six characters"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("5.750 47.750, 6.250 47.750, 6.750 47.750, 7.250 47.750"), std::string::npos) << run.err;
}

// Runs `command` in a shell in `folder`; the program as $G.
CommandRun shell(const std::string& command, const std::string& folder) {
  return runCommand("/bin/sh", {"-c", command}, folder, {std::string("G=") + GRIDSIFTER_PROGRAM});
}

TEST(ExtractInputs, ANetcdfFileThatCannotBeWrittenIsReportedInTheSystemsWords) {
  // The whole globe over three years: a netCDF file of some 20 MB.
  const std::string folder = makeProgramFolder();
  const std::string run =
      "$G extract --data " + sampleFile() + " --box w=90,-90,180,-180 --years 1901-1903 --format nc --quiet";
  const CommandRun limited = shell("ulimit -f 4000 && " + run + " --out limited", folder);
  EXPECT_EQ(limited.exitStatus, 2) << "not a crash: " << limited.err;
  EXPECT_NE(limited.err.find("w.nc: File too large\n"), std::string::npos) << limited.err;
  EXPECT_EQ(folderEntries(folder + "/limited"), std::vector<std::string>{});

  const std::string full = folder + "/full";
  fs::create_directory(full);
  if (mount("tmpfs", full.c_str(), "tmpfs", 0, "size=20m") != 0) {
    GTEST_SKIP() << "a full file system needs a tmpfs mount, which is not permitted here: " << std::strerror(errno);
  }
  writeFile(full + "/filler", std::string(16 << 20, 'f'));
  const CommandRun noSpace = shell(run + " --out full/out", folder);
  EXPECT_EQ(noSpace.exitStatus, 2) << "not a crash: " << noSpace.err;
  EXPECT_NE(noSpace.err.find("w.nc: No space left on device\n"), std::string::npos) << noSpace.err;
  EXPECT_EQ(folderEntries(full + "/out"), std::vector<std::string>{});
  umount(full.c_str());
}

}  // namespace
