// The reader's endings as a user meets them: a bad value inside the box, the same value outside it,
// and data files that stop too early, inside a box row or in a row that is passed over.
#include <gtest/gtest.h>

#include <string>

#include "support/data_fixture.h"
#include "support/file_contents.h"
#include "support/program_run.h"

namespace {

const std::string kSpanConfirmation = " Is this ok? [T]rue or [F]alse ==> ";
// Rows 91..92, columns 381..382, the years 1901..1902.
const std::string kOrdinaryAnswers = "\n45.0\n44.0\n11.0\n10.0\nT\n1901\n1902\nT\n";
// Row 161, columns 1..2 and 719..720, the year 1901.
const std::string kDateLineAnswers = "\n10.0\n9.5\n-179.0\n179.0\nT\n1901\n1901\nT\n";
const std::string kEarlierTimeSeries = "an earlier time series\n";
const std::string kEarlierCellList = "an earlier cell list\n";
const char* const kBadField = " 12a.4";

struct ReaderRun {
  ProgramRun run;
  std::string afterDialogs;  // standard output after the span confirmation prompt
  std::string timeSeries;
  std::string cellList;
};

// A run in a fresh folder whose output files already hold an earlier run's content.
ReaderRun runWith(const std::string& data, const std::string& answers) {
  const std::string folder = makeProgramFolder();
  writeFile(folder + "/" + std::string(kDataFileName), data);
  const std::string tsf = folder + "/" + std::string(kTimeSeriesFileName);
  const std::string xy = folder + "/" + std::string(kCellListFileName);
  writeFile(tsf, kEarlierTimeSeries);
  writeFile(xy, kEarlierCellList);
  ReaderRun r;
  r.run = runProgram(folder, answers);
  const size_t prompt = r.run.out.rfind(kSpanConfirmation);
  EXPECT_NE(prompt, std::string::npos) << r.run.out;
  if (prompt != std::string::npos) r.afterDialogs = r.run.out.substr(prompt + kSpanConfirmation.size());
  r.timeSeries = readFile(tsf);
  r.cellList = readFile(xy);
  return r;
}

// Records of `rows` hold 720 fields, all land; every other record is empty.
std::string dataFile(int years, std::initializer_list<int> rows) {
  return makeDataText(years, [&](int year, int month, int row) {
    for (const int r : rows) {
      if (r == row) {
        return fieldsRecord(720, [&](int column) {
          return static_cast<float>(year - 1900) + 0.1f * static_cast<float>(month) + 0.01f * static_cast<float>(column % 10);
        });
      }
    }
    return std::string();
  });
}

size_t recordStart(const std::string& data, int n) {
  size_t at = 0;
  for (int k = 0; k < n; ++k) at = data.find('\n', at) + 1;
  return at;
}

// Puts the bad field into column `column` of record `n` (counting from 0).
std::string withBadField(std::string data, int n, int column) {
  data.replace(recordStart(data, n) + static_cast<size_t>(column - 1) * 6, 6, kBadField);
  return data;
}

std::string readErrorLines(const char* which) {
  return std::string("\n Error Reading Grid Values: ") + which +
         "\n Program Terminating Without Completion\n"
         " Try re-entering your search criteria again being sure to\n"
         " enter values as real numbers\n";
}

void expectEarlierOutputs(const ReaderRun& r) {
  EXPECT_EQ(r.timeSeries, kEarlierTimeSeries);
  EXPECT_EQ(r.cellList, kEarlierCellList);
}

TEST(ReaderEndings, BadValueInsideTheBox) {
  // Row 92 of March 1902, column 382.
  const ReaderRun r = runWith(withBadField(dataFile(2, {91, 92}), 4320 + 2 * 360 + 91, 382), kOrdinaryAnswers);
  EXPECT_EQ(r.run.exitStatus, 0);
  EXPECT_EQ(r.run.err, "");
  EXPECT_EQ(r.afterDialogs, readErrorLines("R1"));
  expectEarlierOutputs(r);
}

TEST(ReaderEndings, BadValueInsideADateLineBox) {
  const ReaderRun r = runWith(withBadField(dataFile(1, {161}), 160, 720), kDateLineAnswers);
  EXPECT_EQ(r.run.exitStatus, 0);
  EXPECT_EQ(r.run.err, "");
  EXPECT_EQ(r.afterDialogs, readErrorLines("R2"));
  expectEarlierOutputs(r);
}

TEST(ReaderEndings, BadValuesOutsideTheBoxChangeNothing) {
  const std::string data = dataFile(2, {90, 91, 92, 93});
  std::string spoiled = withBadField(data, 4320 + 90, 381 - 1);  // west of the box in a box row
  spoiled = withBadField(spoiled, 4320 + 90, 382 + 1);           // east of it
  spoiled = withBadField(spoiled, 4320 + 89, 381);               // the row north of the box
  spoiled = withBadField(spoiled, 4320 + 92, 382);               // the row south of it
  const ReaderRun clean = runWith(data, kOrdinaryAnswers);
  const ReaderRun r = runWith(spoiled, kOrdinaryAnswers);
  EXPECT_EQ(r.run.exitStatus, 0);
  EXPECT_EQ(r.run.err, "");
  EXPECT_NE(r.afterDialogs.find("PROGRAM TERMINATING NORMALLY"), std::string::npos) << r.afterDialogs;
  EXPECT_EQ(r.run.out, clean.run.out);
  EXPECT_EQ(r.timeSeries, clean.timeSeries);
  EXPECT_EQ(r.cellList, clean.cellList);
  EXPECT_NE(r.timeSeries, kEarlierTimeSeries);
}

TEST(ReaderEndings, FileEndingInsideABoxRow) {
  // January 1902 stops after row 91, the first row of the box.
  const std::string data = dataFile(2, {91, 92});
  const ReaderRun r = runWith(data.substr(0, recordStart(data, 4320 + 91)), kOrdinaryAnswers);
  EXPECT_EQ(r.run.exitStatus, 0);
  EXPECT_EQ(r.run.err, "");
  EXPECT_EQ(r.afterDialogs,
            "\n End Of File Reached Prematurely :scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new                         \n"
            " This should not happen.  Check file for complete content\n"
            " Program Terminating \n"
            "\n");
  expectEarlierOutputs(r);
}

TEST(ReaderEndings, FileEndingInAPassedOverRowIsAnIOError) {
  // January 1902 stops ten rows south of the box.
  const std::string data = dataFile(2, {91, 92});
  const ReaderRun r = runWith(data.substr(0, recordStart(data, 4320 + 102)), kOrdinaryAnswers);
  EXPECT_EQ(r.run.exitStatus, 2);
  EXPECT_NE(r.run.err.find("reading scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new"), std::string::npos) << r.run.err;
  EXPECT_NE(r.run.err.find("past end of file"), std::string::npos) << r.run.err;
  EXPECT_EQ(r.afterDialogs, "");
  expectEarlierOutputs(r);
}

}  // namespace
