// Start-up of the real program: the banner, the existence check, opening the three files, and the
// two ways a run ends when a file cannot be used.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/console_texts.h"
#include "support/data_fixture.h"
#include "support/file_contents.h"
#include "support/program_run.h"

namespace fs = std::filesystem;

namespace {

// The whole console output of a run without the data file: the banner, the warning naming the
// file, and the prompt to hit RETURN.
const std::string kNotFound = std::string(kBanner) +
                              "\n WARNING: file scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new\n"
                              " Not found. Program terminating\n"
                              "  Hit RETURN to exit\n";

const std::string kIntroductionStart = "\n    Select the Geographical Range of data to extract\n";

// One land cell at row 180, column 361 (latitude 0.25, longitude 0.25) in 1901.
std::string oneLandCellFile() {
  // A single year in which only row 180 has a record. That record's 361 fields hold 1.5 at column
  // 361 and -99.99 before it.
  return makeDataText(1, [](int, int, int row) {
    return row == 180 ? fieldsRecord(361, [](int c) { return c == 361 ? 1.5f : -99.99f; }) : std::string();
  });
}
// The box runs from 0.0 to 0.5 both ways, so it holds only row 180, column 361: the file's one
// land cell. Both years are 1901.
const std::string kOneCellAnswers = "\n0.5\n0.0\n0.5\n0.0\nT\n1901\n1901\nT\n";

// Returns the permission bits alone, for example 0644.
unsigned modeOf(const std::string& path) {
  struct stat status;
  stat(path.c_str(), &status);
  return status.st_mode & 0777;
}

TEST(Startup, WithoutDataFileWarnsWaitsForOneLineAndCreatesNothing) {
  // Extra lines, a single empty line, and no input at all each give the same output and exit
  // status. Each leaves the program as the folder's only entry.
  for (const char* input : {"anything typed\nmore\n", "\n", ""}) {
    const std::string folder = makeProgramFolder();
    const ProgramRun run = runProgram(folder, input);
    EXPECT_EQ(kNotFound, run.out) << "input '" << input << "'";
    EXPECT_EQ("", run.err);
    EXPECT_EQ(0, run.exitStatus);
    EXPECT_EQ(std::vector<std::string>{"gridsifter"}, folderEntries(folder));
  }
}

// A link to a path that does not exist is treated the same as no data file.
TEST(Startup, DanglingLinkCountsAsMissing) {
  const std::string folder = makeProgramFolder();
  fs::create_symlink(folder + "/nowhere", folder + "/" + std::string(kDataFileName));
  const ProgramRun run = runProgram(folder, "\n");
  EXPECT_EQ(kNotFound, run.out);
  EXPECT_EQ(0, run.exitStatus);
}

TEST(Startup, OpensTheFilesAndGoesStraightToTheAreaDialog) {
  // The fourth argument is the file creation mask. With 022 the new cell list is 0664 & ~022 =
  // 0644, and with 002 it is 0664.
  for (unsigned mask : {022u, 002u}) {
    const std::string folder = makeProgramFolder();
    writeFile(folder + "/" + std::string(kDataFileName), "any content\n");
    writeFile(folder + "/" + std::string(kTimeSeriesFileName), "an earlier run's output\n");
    // With no input, the run stops at the area dialog after the files are opened.
    const ProgramRun run = runProgram(folder, "", false, mask);
    EXPECT_EQ(0u, run.out.rfind(std::string(kBanner) + kIntroductionStart, 0)) << run.out;
    // Untouched, since this run wrote nothing to it; the missing one is created empty.
    EXPECT_EQ("an earlier run's output\n", readFile(folder + "/" + std::string(kTimeSeriesFileName)));
    const std::string cellList = folder + "/" + std::string(kCellListFileName);
    EXPECT_EQ("", readFile(cellList));
    EXPECT_EQ(0664u & ~mask, modeOf(cellList));
  }
}

TEST(Startup, UnusableFilesEndInTheErrorEnd) {
  // dropPrivileges is set only for the permission cases; a data file that is a folder fails
  // whoever runs it.
  struct Case {
    const char* what;
    std::function<void(const std::string&)> prepare;
    bool dropPrivileges;
    const char* reason;
    const char* names;
  } cases[] = {
      {"unreadable data file",
       [](const std::string& folder) {
         const std::string data = folder + "/" + std::string(kDataFileName);
         writeFile(data, "x\n");
         fs::permissions(data, fs::perms::none);
       },
       true, "Permission denied", "scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new"},
      {"data file is a folder",
       [](const std::string& folder) { fs::create_directory(folder + "/" + std::string(kDataFileName)); }, false,
       "Is a directory", "scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new"},
      {"output folder not writable",
       [](const std::string& folder) {
         writeFile(folder + "/" + std::string(kDataFileName), "x\n");
         // The owner keeps write access. The refusal therefore relies on the run with dropped
         // privileges not acting as the owner.
         fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
       },
       true, "Permission denied", "scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new.TSF"},
  };
  // Each failure exits with 2, prints only the banner, names both the reason and the file on
  // stderr, and creates no cell list file.
  for (const Case& c : cases) {
    const std::string folder = makeProgramFolder();
    c.prepare(folder);
    const ProgramRun run = runProgram(folder, kOneCellAnswers, c.dropPrivileges);
    EXPECT_EQ(2, run.exitStatus) << c.what;
    EXPECT_EQ(std::string(kBanner), run.out) << c.what;  // no dialog is shown
    EXPECT_NE(std::string::npos, run.err.find(c.reason)) << c.what << ": " << run.err;
    EXPECT_NE(std::string::npos, run.err.find(c.names)) << c.what << ": " << run.err;
    EXPECT_FALSE(fileExists(folder + "/" + std::string(kCellListFileName))) << c.what;
  }
}

TEST(Startup, FullDiskEndsTheRunAtTheFirstOutput) {
  // Writes through a link to /dev/full fail with "No space left on device". Each of the two output
  // files is tried in turn.
  for (std::string_view full : {kTimeSeriesFileName, kCellListFileName}) {
    const std::string folder = makeProgramFolder();
    writeFile(folder + "/" + std::string(kDataFileName), oneLandCellFile());
    fs::create_symlink("/dev/full", folder + "/" + std::string(full));
    const ProgramRun run = runProgram(folder, kOneCellAnswers);
    EXPECT_EQ(2, run.exitStatus) << full;
    EXPECT_NE(std::string::npos, run.err.find(std::string(full) + ": No space left on device")) << run.err;
    EXPECT_EQ(std::string::npos, run.out.find("PROGRAM TERMINATING NORMALLY")) << full;
    // A cell line would begin with the cell number 1 printed this way; none may appear once the
    // first output has failed.
    EXPECT_EQ(std::string::npos, run.out.find("       1 ")) << "no cell line after a failed first output";
  }
}

TEST(Startup, OutputFileThatMayOnlyBeReadFailsAtItsFirstRecord) {
  const std::string folder = makeProgramFolder();
  writeFile(folder + "/" + std::string(kDataFileName), oneLandCellFile());
  const std::string cellList = folder + "/" + std::string(kCellListFileName);
  writeFile(cellList, "earlier cell list\n");
  // The file is readable by everyone but writable by no one. The run is made with dropped
  // privileges, and the file's earlier content must survive.
  fs::permissions(cellList, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const ProgramRun run = runProgram(folder, kOneCellAnswers, true);
  EXPECT_EQ(2, run.exitStatus);
  EXPECT_NE(std::string::npos, run.err.find(std::string(kCellListFileName) + ": File not open for writing")) << run.err;
  EXPECT_EQ("earlier cell list\n", readFile(cellList));
}

}  // namespace
