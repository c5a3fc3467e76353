// A data file cut short, as an interrupted download leaves it: a small valid file of one year, with
// line feeds and with carriage return plus line feed, cut at every offset near its end and in its
// box rows (and at a stride elsewhere). Each cut is a complete extraction through a box in the
// file's last row, next to earlier output files.
//
// Where the file ends decides the ending: in a record that is passed over, the I/O error end; right
// before a box row, the premature-end messages; inside the last record (a box row), a normal end
// with that record's fields as far as they go. Earlier output files keep their content unless the
// run wrote to them, and then hold exactly that run's output.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/console_texts.h"
#include "support/data_fixture.h"
#include "support/dialog_extraction.h"
#include "support/program_run.h"

namespace {

// Row 360 (-89.75), columns 1..2 (-179.75, -179.25), the year 1901.
const std::string kAnswers = "\n-89.5\n-90.0\n-179.0\n-180.0\nT\n1901\n1901\nT\n";

constexpr int kRecordsPerMonth = 360;
constexpr int kRecords = 12 * kRecordsPerMonth;

// Longer than anything a run writes, so an output file that is not cut shows it.
std::string earlierContent(const std::string& what) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "an earlier " + what + " line " + std::to_string(i) + "\n";
  return text;
}
const std::string kEarlierTimeSeries = earlierContent("time series");
const std::string kEarlierCellList = earlierContent("cell list");

// The box row of each month: two land values; every other record is empty.
std::string boxRow(int month) {
  return fieldsRecord(2, [&](int column) { return static_cast<float>(month) + (column == 1 ? 0.25f : 0.5f); });
}

std::string dataFile(const std::string& lineEnd) {
  std::string text;
  for (int month = 1; month <= 12; ++month) {
    for (int row = 1; row <= kRecordsPerMonth; ++row) text += (row == kRecordsPerMonth ? boxRow(month) : "") + lineEnd;
  }
  return text;
}

// What a field of the data file written as ' dd.dd' reads as when only its first `length`
// characters are there, printed as f6.2: without its point the last two digits are decimals.
std::string shortFieldPrinted(const std::string& field) {
  int64_t digits = 0;
  int decimals = -1;
  for (const char c : field) {
    if (c == '.') {
      decimals = 0;
    } else if (c != ' ') {
      digits = digits * 10 + (c - '0');
      if (decimals >= 0) ++decimals;
    }
  }
  int64_t hundredths = digits;
  if (decimals == 0) hundredths = digits * 100;
  if (decimals == 1) hundredths = digits * 10;
  std::string text =
      std::to_string(hundredths / 100) + "." + std::to_string(hundredths % 100 / 10) + std::to_string(hundredths % 10);
  return std::string(6 - text.size(), ' ') + text;
}

Extraction extract(const std::string& folder, std::string_view data) {
  return runExtraction(folder, data, kAnswers, {kEarlierTimeSeries, kEarlierCellList});
}

// What a cut at `length` must give, from the records the cut leaves.
std::string checkCut(const std::string& data, size_t length, const Extraction& complete, const Extraction& cut) {
  const std::string dialogs =
      complete.run.out.substr(0, complete.run.out.rfind(kSpanConfirmation) + kSpanConfirmation.size());
  int records = 0;
  size_t lastStart = 0;
  for (size_t i = 0; i < length; ++i) {
    if (data[i] == '\n') {
      ++records;
      lastStart = i + 1;
    }
  }
  const bool partial = lastStart < length;  // a last record without its line feed still counts
  const int present = records + (partial ? 1 : 0);

  std::string problems;
  auto expect = [&](bool ok, const std::string& what) {
    if (!ok) problems += " " + what + ";";
  };
  expect(!cut.run.hung, "hung");
  if (present < kRecords) {
    // The first record missing is the one the run fails on.
    expect(cut.timeSeries == kEarlierTimeSeries, "time-series file changed");
    expect(cut.cellList == kEarlierCellList, "cell list file changed");
    if (present % kRecordsPerMonth == kRecordsPerMonth - 1) {
      expect(cut.run.exitStatus == 0, "exit status " + std::to_string(cut.run.exitStatus) + " at a box row");
      expect(cut.run.out == dialogs + kEndOfFileLines, "not the premature-end messages");
      expect(cut.run.err.empty(), "error report at a box row");
    } else {
      expect(cut.run.exitStatus == 2, "exit status " + std::to_string(cut.run.exitStatus) + " in a passed-over row");
      expect(cut.run.out == dialogs, "console output after the dialogs");
      expect(cut.run.err.find("past end of file") != std::string::npos, "error report '" + cut.run.err + "'");
    }
    return problems;
  }
  // The last record is December's box row, complete or cut short: each field as far as it goes.
  const size_t decemberStart = partial ? lastStart : data.rfind('\n', length - 2) + 1;
  std::string december;
  for (size_t i = decemberStart; i < length; ++i) {
    if (data[i] != '\r' && data[i] != '\n') december += data[i];
  }
  std::string expectedSeries = complete.timeSeries;
  size_t line = 0;
  for (int cell = 0; cell < 2; ++cell) {
    line = expectedSeries.find('\n', line) + 1;  // past the cell's header line
    const std::string field = december.size() > static_cast<size_t>(6 * cell) ? december.substr(6 * cell, 6) : "";
    expectedSeries.replace(line + 71, 6, shortFieldPrinted(field));
    line = expectedSeries.find('\n', line) + 1;
  }
  expect(cut.run.exitStatus == 0, "exit status " + std::to_string(cut.run.exitStatus) + " at a normal end");
  expect(cut.run.err.empty(), "error report at a normal end");
  expect(cut.run.out == complete.run.out, "console output differs from the complete file's");
  expect(cut.cellList == complete.cellList, "cell list differs from the complete file's");
  expect(cut.timeSeries == expectedSeries, "time series '" + cut.timeSeries + "'");
  return problems;
}

// Every offset of the last `tailBytes` and of the box rows (with the line ends around them), and every
// `stride`th elsewhere; each cut runs in a folder of its worker, a few workers at once.
void cutEverywhere(const std::string& lineEnd, size_t tailBytes, size_t stride) {
  const std::string data = dataFile(lineEnd);
  const Extraction complete = extract(makeProgramFolder(), data);
  ASSERT_EQ(complete.run.exitStatus, 0) << complete.run.err;
  ASSERT_NE(complete.run.out.find("         2 Grids Selected and Saved"), std::string::npos) << complete.run.out;
  ASSERT_EQ(complete.timeSeries.substr(complete.timeSeries.find('\n') + 1, 18), " 1901  1.25  2.25 ");
  EXPECT_EQ(shortFieldPrinted(" 12.2"), " 12.20");
  EXPECT_EQ(shortFieldPrinted(" 12"), "  0.12");

  std::vector<bool> take(data.size() + 1, false);
  for (size_t at = 0; at <= data.size(); at += stride) take[at] = true;
  for (size_t at = data.size() - tailBytes; at <= data.size(); ++at) take[at] = true;
  for (size_t at = 0; at < data.size(); ++at) {
    if (data[at] != '\n' && data[at] != '\r') {
      for (size_t near = at >= 3 ? at - 3 : 0; near <= std::min(data.size(), at + 3); ++near) take[near] = true;
    }
  }
  std::vector<size_t> offsets;
  for (size_t at = 0; at <= data.size(); ++at) {
    if (take[at]) offsets.push_back(at);
  }

  std::atomic<size_t> next{0};
  std::atomic<int> normalEnds{0}, prematureEnds{0}, errorEnds{0};
  std::mutex reporting;
  std::vector<std::string> failures;
  // The folders are made before any worker starts: a program copy still open for writing while
  // another worker forks could not be started.
  std::vector<std::string> folders;
  for (int w = 0; w < 4; ++w) folders.push_back(makeProgramFolder());
  auto worker = [&](const std::string& folder) {
    for (size_t k = next++; k < offsets.size(); k = next++) {
      const size_t length = offsets[k];
      const Extraction cut = extract(folder, std::string_view(data).substr(0, length));
      const std::string problems = checkCut(data, length, complete, cut);
      if (cut.run.exitStatus == 2) {
        ++errorEnds;
      } else if (cut.run.out.find("End Of File Reached Prematurely") != std::string::npos) {
        ++prematureEnds;
      } else {
        ++normalEnds;
      }
      if (!problems.empty()) {
        std::lock_guard<std::mutex> lock(reporting);
        failures.push_back("cut at " + std::to_string(length) + " of " + std::to_string(data.size()) + ":" + problems);
      }
    }
  };
  std::vector<std::thread> workers;
  for (const std::string& folder : folders) workers.emplace_back(worker, folder);
  for (std::thread& w : workers) w.join();
  EXPECT_TRUE(failures.empty()) << failures.size() << " of " << offsets.size()
                                << " cuts failed, the first: " << failures.front();
  std::printf("%zu cuts of %zu bytes: %d normal ends, %d premature ends, %d I/O error ends\n", offsets.size(),
              data.size(), normalEnds.load(), prematureEnds.load(), errorEnds.load());
  // Each ending is met: the last record's cuts end normally, the cuts right before a box row
  // prematurely (also right after its carriage return, which is a last record of its own), the
  // others in the error end.
  EXPECT_EQ(prematureEnds, static_cast<int>(12 * lineEnd.size()));
  EXPECT_GT(normalEnds, 12);
  EXPECT_GT(errorEnds, static_cast<int>(offsets.size() / 2));
}

TEST(TruncatedData, EveryCutEndsWithItsOwnEnding) { cutEverywhere("\n", 1024, 61); }

// The same cuts with carriage returns; the ones that matter here, between a carriage return and its
// line feed, lie around the box rows.
TEST(TruncatedData, EveryCutOfACarriageReturnFileEndsWithItsOwnEnding) { cutEverywhere("\r\n", 256, 199); }

}  // namespace
