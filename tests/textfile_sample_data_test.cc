// The sample data generator, run as a program: layout, values, land pattern and failures.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "grid/data_file_layout.h"
#include "grid/selection_window.h"
#include "support/file_contents.h"
#include "support/temp_path.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kRecordLength = kGridColumns * kFieldWidth + 1;
constexpr size_t kMonthBytes = kGridRows * kRecordLength;

// exitStatus stays -1 when std::system fails or the child does not end with a normal exit, for
// example when it is killed by a signal.
struct MakerRun {
  int exitStatus = -1;
  std::string out;
  std::string err;
};

// The static local creates the folder on the first call only, so every run and the fixture share
// one folder.
fs::path scratchFolder() {
  static const std::string folder = makeTempFolder("sample-data");
  return folder;
}

MakerRun runMaker(const std::string& arguments) {
  const fs::path folder = scratchFolder();
  const std::string out = (folder / "stdout").string();
  const std::string err = (folder / "stderr").string();
  // The program path and the redirect targets are wrapped in single quotes. The arguments are
  // pasted in as given, so each caller quotes its own paths. Every run overwrites the same stdout
  // and stderr files.
  const std::string command =
      std::string("'") + GRIDSIFTER_SAMPLE_MAKER + "' " + arguments + " >'" + out + "' 2>'" + err + "'";
  const int status = std::system(command.c_str());
  MakerRun run;
  // WEXITSTATUS is read only after WIFEXITED confirms a normal exit.
  if (status != -1 && WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  run.out = readFile(out);
  run.err = readFile(err);
  return run;
}

// A field holds a two-decimal number right-justified in six characters; returns it in hundredths.
bool parseField(const char* f, int& hundredths) {
  int i = 0;
  while (i < 6 && f[i] == ' ') ++i;
  bool negative = false;
  if (i < 6 && f[i] == '-') {
    negative = true;
    ++i;
  }
  // The point must be at index 3, with at least one digit before it. "  1.50" gives i = 2 and 150,
  // " -1.50" gives -150, "-99.99" gives -9999, and "   .50" fails because i = 3.
  if (i == 6 || f[3] != '.' || i > 2) return false;
  int value = 0;
  // Every character from i on, except the point, must be a digit. Together they build the value in
  // hundredths.
  for (int k = i; k < 6; ++k) {
    if (k == 3) continue;
    if (f[k] < '0' || f[k] > '9') return false;
    value = value * 10 + (f[k] - '0');
  }
  hundredths = negative ? -value : value;
  return true;
}

// The generator runs once per suite, writing one year with seed 7 into a.dat. Every test reads
// that file and first_, and later runs write further files into the same folder.
class SampleData : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new fs::path(scratchFolder());
    first_ = new MakerRun(runMaker("'" + path("a.dat") + "' --years 1 --seed 7"));
  }
  static void TearDownTestSuite() {
    // This removes the scratch folder and everything in it, including the captured stdout and
    // stderr.
    fs::remove_all(*folder_);
    delete first_;
    delete folder_;
  }
  static std::string path(const char* name) { return (*folder_ / name).string(); }
  static fs::path* folder_;
  static MakerRun* first_;
};
fs::path* SampleData::folder_ = nullptr;
MakerRun* SampleData::first_ = nullptr;

TEST_F(SampleData, OneYearHasTheDataFileLayoutAndPlausibleValues) {
  ASSERT_EQ(first_->exitStatus, 0) << first_->err;
  EXPECT_EQ(first_->err, "");
  // A successful run prints exactly one line, and that line must state the byte count.
  EXPECT_EQ(std::count(first_->out.begin(), first_->out.end(), '\n'), 1) << first_->out;
  EXPECT_NE(first_->out.find("18666720 bytes"), std::string::npos) << first_->out;

  const std::string data = readFile(path("a.dat"));
  // The file holds twelve monthly grids of fixed-length records, back to back, with nothing before
  // or after them.
  ASSERT_EQ(data.size(), 12 * kMonthBytes);

  std::vector<int> values(12 * kGridRows * kGridColumns);
  for (size_t record = 0; record < 12 * kGridRows; ++record) {
    const char* line = data.data() + record * kRecordLength;
    ASSERT_EQ(line[kRecordLength - 1], '\n') << "record " << record + 1;
    for (int c = 0; c < kGridColumns; ++c) {
      ASSERT_TRUE(parseField(line + 6 * c, values[record * kGridColumns + c]))
          << "record " << record + 1 << " field " << c + 1 << ": '" << std::string(line + 6 * c, 6) << "'";
    }
  }

  // Land is what January 1901 says; sea stays sea in every month and land never reads as sea.
  auto at = [&](int month, int row, int column) { return values[(month * kGridRows + row) * kGridColumns + column]; };
  int landCells = 0;
  int landNeighbours = 0;
  double stepSum = 0.0;
  double squareSum = 0.0;
  for (int r = 0; r < kGridRows; ++r) {
    for (int c = 0; c < kGridColumns; ++c) {
      // January decides land or sea. Sea must read -9999 in every month. Land must stay within
      // -1500..1500 hundredths, which also keeps it from ever reading -9999.
      const bool land = at(0, r, c) != -9999;
      for (int m = 0; m < 12; ++m) {
        const int v = at(m, r, c);
        if (!land) {
          ASSERT_EQ(v, -9999) << "sea cell row " << r + 1 << " column " << c + 1 << " month " << m + 1;
          continue;
        }
        ASSERT_GE(v, -1500) << "row " << r + 1 << " column " << c + 1 << " month " << m + 1;
        ASSERT_LE(v, 1500) << "row " << r + 1 << " column " << c + 1 << " month " << m + 1;
        squareSum += static_cast<double>(v) * v;
        // This sums the absolute month-to-month changes, 11 of them per land cell in one year.
        if (m > 0) stepSum += std::abs(v - at(m - 1, r, c));
      }
      if (!land) continue;
      ++landCells;
      // Neighbours wrap around the column ends through the modulo, so the first and last columns
      // count as adjacent.
      const bool eastLand = at(0, r, (c + 1) % kGridColumns) != -9999;
      const bool westLand = at(0, r, (c + kGridColumns - 1) % kGridColumns) != -9999;
      if (eastLand && westLand) ++landNeighbours;
    }
  }
  const double share = static_cast<double>(landCells) / (kGridRows * kGridColumns);
  EXPECT_GT(share, 0.25);
  EXPECT_LT(share, 0.33);
  // The continents lie roughly where the real ones do: boxes that users (and the benchmark) try hold a
  // fair share of land, the open sea holds none.
  struct Region {
    const char* name;
    int rowFirst, rowLast;  // grid rows and columns, 1-based; columns may wrap past 720
    int colFirst, colLast;
    double minShare, maxShare;
  };
  const Region regions[] = {
      {"Mediterranean 45..30 N, 10 W..20 E", 91, 120, 341, 400, 0.3, 0.8},
      {"Pacific islands 10 S..10 N, 170 E..170 W", 161, 200, 701, 740, 0.1, 0.5},
      {"open South Pacific 10..40 S, 150..100 W", 201, 260, 61, 160, 0.0, 0.01},
  };
  for (const Region& region : regions) {
    int cells = 0;
    int land = 0;
    for (int r = region.rowFirst; r <= region.rowLast; ++r) {
      for (int c = region.colFirst; c <= region.colLast; ++c) {
        ++cells;
        land += at(0, r - 1, (c - 1) % kGridColumns) != -9999 ? 1 : 0;
      }
    }
    const double regionShare = static_cast<double>(land) / cells;
    EXPECT_GE(regionShare, region.minShare) << region.name;
    EXPECT_LE(regionShare, region.maxShare) << region.name;
  }
  // Continents, not scattered cells: nearly every land cell has land on both sides.
  EXPECT_GT(static_cast<double>(landNeighbours) / landCells, 0.9);
  // A spread of a few units, with month-to-month changes well below it.
  const double spread = std::sqrt(squareSum / (12.0 * landCells)) / 100.0;
  // spread is the root mean square of all land values in units (hundredths / 100). meanStep is the
  // mean absolute change between consecutive months.
  const double meanStep = stepSum / (11.0 * landCells) / 100.0;
  EXPECT_GT(spread, 1.0);
  EXPECT_LT(spread, 5.0);
  EXPECT_LT(meanStep, spread / 2);
}

// The same seed must give a byte-identical file whatever the argument order. A two-year file must
// start with the one-year file, and its second year must not copy the first.
TEST_F(SampleData, EqualSeedsGiveEqualFilesAndLongerFilesStartTheSame) {
  ASSERT_EQ(first_->exitStatus, 0) << first_->err;
  const std::string first = readFile(path("a.dat"));

  ASSERT_EQ(runMaker("'" + path("b.dat") + "' --seed 7 --years 1").exitStatus, 0);
  EXPECT_TRUE(readFile(path("b.dat")) == first) << "same seed, different file";

  ASSERT_EQ(runMaker("'" + path("c.dat") + "' --years 1 --seed 8").exitStatus, 0);
  EXPECT_FALSE(readFile(path("c.dat")) == first) << "different seed, same file";

  ASSERT_EQ(runMaker("'" + path("d.dat") + "' --years 2 --seed 7").exitStatus, 0);
  const std::string twoYears = readFile(path("d.dat"));
  ASSERT_EQ(twoYears.size(), 24 * kMonthBytes);
  EXPECT_TRUE(twoYears.compare(0, first.size(), first) == 0) << "the first year differs";
  EXPECT_FALSE(twoYears.compare(first.size(), first.size(), first) == 0) << "the second year repeats the first";
}

TEST_F(SampleData, FailuresEndWithAMessageAndAFailureStatus) {
  // The failing runs are a folder that does not exist, a device whose writes fail, no arguments,
  // out-of-range year counts, a seed that is not a number, and an unknown option.
  const std::string cases[] = {
      "'" + path("missing/folder/x.dat") + "' --years 1",
      "/dev/full --years 1",
      "",
      "'" + path("e.dat") + "' --years 0",
      "'" + path("e.dat") + "' --years 117",
      "'" + path("e.dat") + "' --seed x",
      "'" + path("e.dat") + "' --bogus",
  };
  for (const std::string& arguments : cases) {
    SCOPED_TRACE(arguments);
    const MakerRun run = runMaker(arguments);
    EXPECT_NE(run.exitStatus, 0);
    // Ruling out -1 as well makes a crash or a failed std::system count as a failure of this test.
    EXPECT_NE(run.exitStatus, -1);
    EXPECT_NE(run.err, "");
    EXPECT_EQ(run.out, "");
  }
  // None of the runs that name e.dat may leave that file behind.
  EXPECT_FALSE(fileExists(path("e.dat")));
}

}  // namespace
