// Inputs far larger than anything the program keeps: a 200 MB console line without a line feed and
// a 200 MB data-file record, one passed over and one a box row. The program must get through them
// with its memory bounded (what it keeps of a line or a record does not grow with its length) and
// end as it would with the short form of the same input.
//
// The inputs are made on the fly, piece by piece, so that the test never holds them whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/console_texts.h"
#include "support/data_fixture.h"
#include "support/file_contents.h"
#include "support/program_run.h"

namespace {

constexpr int64_t kHugeBytes = int64_t{200} << 20;
constexpr size_t kPieceBytes = size_t{1} << 20;
// Far below the 200 MB a program would need to keep such a line or record whole, and far above the
// program's own peak in every build (about 50 MB under AddressSanitizer, whose runtime alone is 47 MB).
constexpr long kPeakLimitKib = 128 << 10;

// Row 91 (44.75), columns 381..382 (10.25, 10.75), the year 1901.
const std::string kBoxAnswers = "\n45.0\n44.5\n11.0\n10.0\nT\n1901\n1901\nT\n";

// A stretch of input: `text` repeated until it fills `bytes` (or once, when `bytes` is 0).
struct Stretch {
  std::string text;
  int64_t bytes = 0;
};

// The stretches one after another, in pieces of about 1 MB.
InputPieces hugeInput(std::vector<Stretch> stretches) {
  struct State {
    std::vector<Stretch> stretches;
    size_t at = 0;
    int64_t left = -1;
    std::string piece;
  };
  auto s = std::make_shared<State>();
  s->stretches = std::move(stretches);
  return [s]() -> std::string_view {
    while (s->at < s->stretches.size()) {
      const Stretch& stretch = s->stretches[s->at];
      if (stretch.bytes == 0) {
        ++s->at;
        if (!stretch.text.empty()) return stretch.text;
        continue;
      }
      if (s->left < 0) {
        s->left = stretch.bytes;
        s->piece.clear();
        while (s->piece.size() < kPieceBytes) s->piece += stretch.text;
        s->piece.resize(kPieceBytes - kPieceBytes % stretch.text.size());
      }
      if (s->left == 0) {
        s->left = -1;
        ++s->at;
        continue;
      }
      const int64_t n = std::min<int64_t>(s->left, static_cast<int64_t>(s->piece.size()));
      s->left -= n;
      return std::string_view(s->piece).substr(0, static_cast<size_t>(n));
    }
    return {};
  };
}

void writePieces(const std::string& path, const InputPieces& pieces) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  for (std::string_view piece = pieces(); !piece.empty(); piece = pieces()) {
    ASSERT_EQ(std::fwrite(piece.data(), 1, piece.size(), file), piece.size()) << path;
  }
  ASSERT_EQ(std::fclose(file), 0) << path;
}

std::string boxRow() {
  return fieldsRecord(720, [](int column) { return 0.25f * static_cast<float>(column % 40) - 3.0f; });
}

// One year; row 91 of every month holds all 720 fields, the other records are empty.
std::string yearWithBoxRows() {
  return makeDataText(1, [](int, int, int row) { return row == 91 ? boxRow() : std::string(); });
}

struct Outputs {
  ProgramRun run;
  std::string timeSeries;
  std::string cellList;
};

// A run through the box on the data file that `writeData` makes, next to earlier output files.
template <typename WriteData>
Outputs extract(WriteData writeData) {
  const std::string folder = makeProgramFolder();
  const std::string data = folder + "/" + std::string(kDataFileName);
  writeData(data);
  const std::string tsf = folder + "/" + std::string(kTimeSeriesFileName);
  const std::string xy = folder + "/" + std::string(kCellListFileName);
  writeFile(tsf, "an earlier time series\n");
  writeFile(xy, "an earlier cell list\n");
  Outputs o;
  o.run = runProgramMeasured(folder, hugeInput({{kBoxAnswers}}));
  std::remove(data.c_str());
  o.timeSeries = readFile(tsf);
  o.cellList = readFile(xy);
  return o;
}

void expectSameOutputs(const Outputs& huge, const Outputs& plain) {
  EXPECT_FALSE(huge.run.hung);
  EXPECT_EQ(huge.run.exitStatus, 0) << huge.run.err;
  EXPECT_EQ(huge.run.err, "");
  EXPECT_EQ(huge.run.out, plain.run.out);
  EXPECT_EQ(huge.timeSeries, plain.timeSeries);
  EXPECT_EQ(huge.cellList, plain.cellList);
  EXPECT_NE(plain.run.out.find("PROGRAM TERMINATING NORMALLY"), std::string::npos) << plain.run.out;
  EXPECT_LT(huge.run.peakRssKib, kPeakLimitKib);
  std::printf("peak resident set: %ld KiB (the test process: %ld KiB)\n", huge.run.peakRssKib,
              huge.run.testProcessRssKib);
}

// The figure the bound is held against is the measured program's alone (not this test process's
// 40 MB), and a program holding a 200 MB block fails the bound.
TEST(LargeInput, ThePeakIsTheProgramsOwnAndHoldingTheRecordFailsTheBound) {
  const long small = peakKibOf({"true"});
  ASSERT_GT(small, 0);
  EXPECT_LT(small, 8 << 10);
  const long holding = peakKibOf({"dd", "if=/dev/zero", "of=/dev/null", "bs=200M", "count=1", "status=none"});
  EXPECT_GE(holding, kPeakLimitKib);
}

TEST(LargeInput, HugeRecordPassedOver) {
  const std::string year = yearWithBoxRows();
  const Outputs plain = extract([&](const std::string& path) { writeFile(path, year); });
  // Row 1 of January becomes 200 MB long; it holds characters no field may hold, and tabs and
  // carriage returns, none of which is ever looked at.
  const Outputs huge = extract([&](const std::string& path) {
    writePieces(path, hugeInput({{"12a.4\t\r,x", kHugeBytes}, {year}}));
  });
  expectSameOutputs(huge, plain);
}

TEST(LargeInput, HugeBoxRow) {
  const std::string year = yearWithBoxRows();
  const size_t firstBoxRow = [&] {
    size_t at = 0;
    for (int k = 0; k < 90; ++k) at = year.find('\n', at) + 1;
    return at;
  }();
  const size_t endOfFields = firstBoxRow + 720 * 6;
  ASSERT_EQ(year[endOfFields], '\n');
  const Outputs plain = extract([&](const std::string& path) { writeFile(path, year); });
  // January's box row goes on for 200 MB after its 720 fields; the rest of a record is ignored.
  const Outputs huge = extract([&](const std::string& path) {
    writePieces(path,
                hugeInput({{year.substr(0, endOfFields)}, {"12a.4\t\r,x", kHugeBytes}, {year.substr(endOfFields)}}));
  });
  expectSameOutputs(huge, plain);
}

// A run with an empty data file that stops at the end of its input.
ProgramRun runWithConsoleInput(const InputPieces& input) {
  const std::string folder = makeProgramFolder();
  writeFile(folder + "/" + std::string(kDataFileName), "");
  return runProgramMeasured(folder, input);
}

void expectEndOfInputAfter(const ProgramRun& run, const std::string& lastPrompt) {
  EXPECT_FALSE(run.hung);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_NE(run.err.find("Attempt to read past end of file"), std::string::npos) << run.err;
  ASSERT_GE(run.out.size(), lastPrompt.size());
  EXPECT_EQ(run.out.substr(run.out.size() - lastPrompt.size()), lastPrompt);
  EXPECT_LT(run.peakRssKib, kPeakLimitKib);
  std::printf("peak resident set: %ld KiB (the test process: %ld KiB)\n", run.peakRssKib, run.testProcessRssKib);
}

TEST(LargeInput, HugeLineAtACoordinatePrompt) {
  // Its first eight columns, '45.00000', are the answer; the next prompt meets the end of input.
  const ProgramRun run = runWithConsoleInput(hugeInput({{"\n45.0"}, {"0", kHugeBytes}}));
  expectEndOfInputAfter(run, kLatMinPrompt);
  EXPECT_EQ(run.out.find("decimal place"), std::string::npos);
}

TEST(LargeInput, HugeLineAtAConfirmation) {
  // 16 MB of blanks are passed over in search of the answer, which is true, and the 184 MB after it
  // are discarded: the span is asked next.
  const int64_t blanks = int64_t{16} << 20;
  const ProgramRun run = runWithConsoleInput(
      hugeInput({{"\n45.0\n44.5\n11.0\n10.0\n"}, {" ", blanks}, {"T"}, {"rue ", kHugeBytes - blanks - 1}}));
  expectEndOfInputAfter(run, "\n        Enter the First Year Of Data.\n" + kFirstYearPrompt);
}

}  // namespace
