// `gridsifter extract` on hostile and damaged inputs, through the real program: regions and GeoJSON
// files of no end; a text data file with a record doubled, line ends spliced in, blank or empty records;
// output folders whose path leads nowhere, for a run and a dry run alike; and texts from files and the
// command line that reach the terminal escaped and cut. Each run that is refused writes nothing.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/command_run.h"
#include "support/extract_files.h"
#include "support/file_contents.h"
#include "support/program_run.h"

namespace fs = std::filesystem;

namespace {

// Each record of the text data file is 4321 characters: 720 values of 6 characters, 4320 in all,
// plus its line feed; a year holds 4320 such records.
constexpr size_t kRecord = 4321;

// The arguments are taken by value, so putting "extract" in front changes only this copy; the
// program runs with `folder` as its working folder, so relative names such as "out" resolve inside
// it.
CommandRun extract(std::vector<std::string> arguments, const std::string& folder) {
  arguments.insert(arguments.begin(), "extract");
  return runCommand(GRIDSIFTER_PROGRAM, arguments, folder);
}

// The path of a shared one-year sample data file; the record test below checks that it holds
// exactly 4320 whole records.
std::string oneYear() { return sharedSampleFile(1); }

TEST(HostileInputs, RegionsAndGeoJsonFilesAreReadWithLimits) {
  const std::string folder = makeProgramFolder();
  writeFile(folder + "/long-line.csv", "name,lat,lon\n" + std::string(2 << 20, 'a') + "\n");
  // Larger than any regions file, and read no further than its size.
  const int big = open((folder + "/big.geojson").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  // The size is (1 << 30) + 1 = 1073741825 bytes, one byte past 1 GiB; ftruncate makes a file that
  // long without the test writing any of its bytes.
  ASSERT_EQ(ftruncate(big, (off_t{1} << 30) + 1), 0);
  close(big);
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // /dev/zero never ends, so both flags must stop at its first byte, a NUL, long before any length
  // limit could apply.
  const std::vector<Case> cases = {
      {{"--regions", "/dev/zero"}, "--regions '/dev/zero': it holds a NUL byte (at byte 1), which no text file holds"},
      {{"--polygons", "/dev/zero"},
       "--polygons '/dev/zero': it holds a NUL byte (at byte 1), which no text file holds"},
      {{"--regions", "long-line.csv"},
       "--regions 'long-line.csv': its line 2 goes on for more than 1 MiB (1048576 characters), longer than any line "
       "of such a file"},
      {{"--polygons", "big.geojson"},
       "--polygons 'big.geojson': it is larger than 1 GiB, the most such a file is read to"},
  };
  // Every case has the same form: the flag and file come first, then a valid data file, year and
  // output folder are appended.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[1]);
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--data", oneYear(), "--years", "1901", "--out", "out"});
    const CommandRun run = extract(arguments, folder);
    EXPECT_FALSE(run.hung);
    // A refused regions or polygons file is a usage error: exit status 1, and the message is
    // followed by the hint to read --help.
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "gridsifter extract: " + c.message + "\nTry 'gridsifter extract --help' for usage.\n");
    // A refused run never creates the output folder.
    EXPECT_FALSE(fs::exists(folder + "/out"));
  }
  // peakKibOf gives the program's peak resident set in KiB; the bound below, 256 << 10 = 262144
  // KiB, is 256 MiB.
  const long peak = peakKibOf({GRIDSIFTER_PROGRAM, "extract", "--regions", "/dev/zero", "--dry-run"});
  EXPECT_GT(peak, 0);
  // Read without end it grew by gigabytes; the bound leaves room for a sanitizer's own tens of megabytes.
  EXPECT_LT(peak, 256 << 10);
}

// Record `n` (from 0) of a file of whole records.
std::string record(const std::string& data, size_t n) { return data.substr(n * kRecord, kRecord); }

TEST(HostileInputs, EveryRecordOfTheTextFileIsChecked) {
  const std::string folder = makeProgramFolder();
  const std::string data = readFile(oneYear());
  // 4320 records × 4321 = 18666720 bytes, a single whole year.
  ASSERT_EQ(data.size(), 4320 * kRecord);
  const std::string box = "sahara=30,20,20,0";  // rows 121-140
  struct Case {
    const char* what;
    std::string data;
    std::string message;  // after "the data file FILE "
  };
  std::string doubled = data;
  // A copy of record 10, counted from 0, is inserted in front of it, giving 4321 records and 4321
  // × 4321 = 18671041 bytes; that is not a multiple of a year's 18666720 bytes, so the size check
  // refuses the file.
  doubled.insert(10 * kRecord, record(data, 10));
  std::string spliced = data;
  // Three characters 100 bytes into record 5 (counted from 0) become line feeds; the file keeps
  // its size, but record 6 (counted from 1, as the messages count) now ends after 100 characters.
  spliced.replace(5 * kRecord + 100, 3, "\n\n\n");
  std::string blank = data;
  // All 4320 characters of record 200 before its line feed become spaces, which is reported as
  // record 201 being blank.
  blank.replace(200 * kRecord, kRecord - 1, std::string(kRecord - 1, ' '));
  std::string lastBlank = data;
  // Offset kRecord − 2 is the last character before record 300's line feed, the final digit of its
  // last value.
  lastBlank[300 * kRecord + kRecord - 2] = ' ';
  // 1000000 = 231 × 4321 + 1849, so 231 whole records remain and record 232 stops after 1849
  // characters.
  std::string cut = data.substr(0, 1000000);
  const std::vector<Case> cases = {
      {"a record doubled outside the box", doubled,
       "holds " + std::to_string(doubled.size()) +
           " bytes: 4321 records of 4321 characters (line end included), which is not whole years of 4320 records; a "
           "record is missing or doubled, or the file is cut short"},
      {"line feeds spliced into a record passed over", spliced,
       "does not read: its record 6 (January 1901, grid row 6) holds 100 characters (starting \"" +
           spliced.substr(5 * kRecord, 64) + "\"), where every record holds 720 values"},
      {"a blank record passed over", blank,
       "does not read: its record 201 (January 1901, grid row 201) is blank (4320 characters), where every record"},
      {"a record ending in a blank", lastBlank,
       "does not read: its record 301 (January 1901, grid row 301) ends in a blank, where its last value ends in a "
       "digit"},
      {"empty lines", std::string(4320, '\n'), "does not read: its record 1 (January 1901, grid row 1) is empty"},
      {"a file cut inside a record", cut,
       "does not read: its record 232 (January 1901, grid row 232) holds 1849 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(folder + "/damaged.dat", c.data);
    const CommandRun run = extract({"--data", "damaged.dat", "--box", box, "--years", "1901", "--out", "out"}, folder);
    // A damaged data file gives exit status 2, not the usage status 1.
    EXPECT_EQ(run.exitStatus, 2);
    // Only the start of the message is compared, because the text that follows depends on the
    // case.
    EXPECT_EQ(run.err.rfind("gridsifter extract: the data file damaged.dat " + c.message, 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(folder + "/out"));
  }
  // The file as it is, and with carriage returns before its line feeds, gives the same files.
  std::string returns;
  // record() returns a copy, so insert changes only that copy: each record gets a carriage return
  // before its line feed and becomes 4322 bytes long.
  for (size_t n = 0; n < 4320; ++n) returns += record(data, n).insert(kRecord - 1, "\r");
  writeFile(folder + "/returns.dat", returns);
  const CommandRun plain = extract({"--data", oneYear(), "--box", box, "--years", "1901", "--out", "plain"}, folder);
  const CommandRun withReturns =
      extract({"--data", "returns.dat", "--box", box, "--years", "1901", "--out", "returns"}, folder);
  ASSERT_EQ(plain.exitStatus, 0) << plain.err;
  ASSERT_EQ(withReturns.exitStatus, 0) << withReturns.err;
  // Both the console output and the three written files must match byte for byte.
  EXPECT_EQ(plain.out, withReturns.out);
  for (const char* name : {"sahara.TSF", "sahara.XY", "sahara.csv"}) {
    EXPECT_EQ(readFile(folder + "/plain/" + name), readFile(folder + "/returns/" + name)) << name;
  }
}

TEST(HostileInputs, ADryRunChecksTheOutputFolderAsTheRunDoes) {
  const std::string folder = makeProgramFolder();
  // The link target is relative, so it resolves inside `folder`, where nowhere/at-all does not
  // exist.
  fs::create_symlink("nowhere/at-all", folder + "/dangling");
  // loop-a and loop-b point at each other, so resolving either never reaches a real file.
  fs::create_symlink("loop-b", folder + "/loop-a");
  fs::create_symlink("loop-a", folder + "/loop-b");
  // The folder carries the name of the program's temporary-output folder and exists before any
  // run.
  fs::create_directories(folder + "/results/.gridsifter-partial-AbC123");
  struct Case {
    std::string out;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"dangling",
       "the output folder dangling cannot be made: dangling is a symbolic link to nowhere/at-all, which does not "
       "exist"},
      {"dangling/sub",
       "the output folder dangling/sub cannot be made: dangling is a symbolic link to nowhere/at-all, which does not "
       "exist"},
      {"loop-a", "the output folder loop-a cannot be reached: loop-a is a symbolic link that leads round in a loop"},
      {"results/.gridsifter-partial-AbC123",
       "the output folder results/.gridsifter-partial-AbC123 is named as a folder in which a run of gridsifter "
       "extract keeps files until they are in place, and which it removes with all it holds: choose another folder"},
      {"results/.gridsifter-partial-AbC123/mine",
       "the output folder results/.gridsifter-partial-AbC123/mine lies inside results/.gridsifter-partial-AbC123, a "
       "folder in which a run of gridsifter extract keeps files until they are in place"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    // Each case is run twice, once with --dry-run and once without; both must refuse with status
    // 2, the same message and no standard output.
    for (const bool dryRun : {true, false}) {
      std::vector<std::string> arguments = {"--data",  oneYear(), "--box", "a=50,40,10,0",
                                            "--years", "1901",    "--out", c.out};
      if (dryRun) arguments.push_back("--dry-run");
      const CommandRun run = extract(arguments, folder);
      EXPECT_EQ(run.exitStatus, 2) << dryRun;
      EXPECT_EQ(run.err.rfind("gridsifter extract: " + c.message, 0), 0u) << run.err;
      EXPECT_EQ(run.out, "");
    }
  }
  // After every refused run and dry run, the pre-made temporary-named folder still holds no
  // entries.
  EXPECT_EQ(folderEntries(folder + "/results/.gridsifter-partial-AbC123"), std::vector<std::string>{});
}

TEST(HostileInputs, TextsFromFilesAndTheCommandLineReachTheTerminalEscapedAndCut) {
  const std::string folder = makeProgramFolder();
  const auto feature = [](const std::string& name) {
    return R"({"type": "Feature", "properties": {"name": ")" + name +
           R"("}, "geometry": {"type": "Polygon", "coordinates": [[[0, 0], [1, 0], [1, 1], [0, 0]]]}})";
  };
  // A title and a clear screen for the terminal, as JSON escapes them.
  writeFile(folder + "/escapes.geojson", feature(R"(\u001b]0;owned\u0007\u001b[2J)"));
  // The name is 1000001 characters long; the expected text shows its first 80 followed by the full
  // length.
  writeFile(folder + "/long-name.geojson", feature(std::string(1000000, 'n') + "!"));
  writeFile(folder + "/long-number.csv", "name,lat,lon\na," + std::string(500000, '7') + ",1\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string shown;
  };
  // Control characters must be shown as \xNN inside quotes; for --box, only the name before '=' is
  // quoted.
  const std::vector<Case> cases = {
      {{"--polygons", "escapes.geojson"}, "'\\x1b]0;owned\\x07\\x1b[2J'"},
      {{"--polygons", "long-name.geojson"}, "'" + std::string(80, 'n') + "... (1000001 characters)'"},
      {{"--regions", "long-number.csv"}, "lat '" + std::string(80, '7') + "... (500000 characters)'"},
      {{"--box", "\x1b[31mred=1,0,1,0"}, "'\\x1b[31mred'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--data", oneYear(), "--out", "out"});
    const CommandRun run = extract(arguments, folder);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find(c.shown), std::string::npos) << run.err;
    // No raw ESC may reach standard error, and the whole message stays under 600 bytes however
    // long the input was.
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
    EXPECT_LT(run.err.size(), 600u);
  }
  // A pipe's content is judged by the same first bytes as a regular file's. The run leaves the pipe
  // unread beyond them: its writer meets a broken pipe.
  signal(SIGPIPE, SIG_IGN);
  std::string noise(200000, '\0');
  // The seed is fixed, so the same 200000 noise bytes are produced every time; each 32-bit draw is
  // narrowed to a char.
  std::mt19937 random(29);
  for (char& c : noise) c = static_cast<char>(random());
  writeFile(folder + "/noise.dat", noise);
  ASSERT_EQ(mkfifo((folder + "/noise.fifo").c_str(), 0600), 0);
  std::thread feeder([&] {
    // Opening a FIFO for writing blocks until a reader opens it, so the thread waits here until
    // the second run opens noise.fifo.
    const int fd = open((folder + "/noise.fifo").c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
      (void)!write(fd, noise.data(), noise.size());
      close(fd);
    }
  });
  const CommandRun fromFile = extract({"--data", "noise.dat", "--box", "a=1,0,1,0", "--out", "out"}, folder);
  const CommandRun fromPipe = extract({"--data", "noise.fifo", "--box", "a=1,0,1,0", "--out", "out"}, folder);
  // Joining after the pipe run ensures the writer has finished or failed before the test ends.
  feeder.join();
  EXPECT_EQ(fromFile.exitStatus, 2);
  EXPECT_EQ(
      fromFile.err,
      "gridsifter extract: the data file noise.dat is neither the fixed-width text data file nor a netCDF file\n");
  EXPECT_EQ(fromPipe.exitStatus, 2);
  EXPECT_EQ(
      fromPipe.err,
      "gridsifter extract: the data file noise.fifo is neither the fixed-width text data file nor a netCDF file\n");
}

}  // namespace
