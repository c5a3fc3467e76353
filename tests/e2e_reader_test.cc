// The reader's endings as a user meets them: every case of the table of endings through the real
// program, next to output files an earlier run left; and bad values outside the box, which change
// nothing.
#include <gtest/gtest.h>

#include <string>

#include "support/data_fixture.h"
#include "support/dialog_extraction.h"
#include "support/program_run.h"
#include "support/reader_endings.h"

namespace {

// Rows 91..92, columns 381..382, the years 1901..1902.
const std::string kOrdinaryAnswers = "\n45.0\n44.0\n11.0\n10.0\nT\n1901\n1902\nT\n";
const std::string kEarlierTimeSeries = "an earlier time series\n";
const std::string kEarlierCellList = "an earlier cell list\n";

// A run in a fresh folder whose output files already hold an earlier run's content.
Extraction runWith(const std::string& data, const std::string& answers) {
  Extraction r = runExtraction(makeProgramFolder(), data, answers, {kEarlierTimeSeries, kEarlierCellList});
  EXPECT_TRUE(r.dialogsEnded) << r.run.out;
  return r;
}

void expectEarlierOutputs(const Extraction& r) {
  EXPECT_EQ(r.timeSeries, kEarlierTimeSeries);
  EXPECT_EQ(r.cellList, kEarlierCellList);
}

class ReaderEndingCases : public testing::TestWithParam<ReaderEnding> {};

TEST_P(ReaderEndingCases, EndAsTheTableSays) {
  const ReaderEnding& c = GetParam();
  const Extraction r = runWith(c.data(), dialogAnswers(c.box, c.firstYear, c.lastYear));
  EXPECT_EQ(r.run.exitStatus, c.exitStatus);
  if (c.errorReport.empty()) {
    EXPECT_EQ(r.run.err, "");
  } else {
    EXPECT_NE(r.run.err.find(c.errorReport), std::string::npos) << r.run.err;
  }
  EXPECT_EQ(r.afterDialogs, c.consoleLines);
  expectEarlierOutputs(r);
}

INSTANTIATE_TEST_SUITE_P(Table, ReaderEndingCases, testing::ValuesIn(readerEndings()),
                         [](const testing::TestParamInfo<ReaderEnding>& ending) {
                           return std::string(ending.param.name);
                         });

TEST(ReaderEndings, BadValuesOutsideTheBoxChangeNothing) {
  const std::string data = rowsData(2, {90, 91, 92, 93}, plainValue);
  std::string spoiled = withBadField(data, 4320 + 90, 381 - 1);  // west of the box in a box row
  spoiled = withBadField(spoiled, 4320 + 90, 382 + 1);           // east of it
  spoiled = withBadField(spoiled, 4320 + 89, 381);               // the row north of the box
  spoiled = withBadField(spoiled, 4320 + 92, 382);               // the row south of it
  const Extraction clean = runWith(data, kOrdinaryAnswers);
  const Extraction r = runWith(spoiled, kOrdinaryAnswers);
  EXPECT_EQ(r.run.exitStatus, 0);
  EXPECT_EQ(r.run.err, "");
  EXPECT_NE(r.afterDialogs.find("PROGRAM TERMINATING NORMALLY"), std::string::npos) << r.afterDialogs;
  EXPECT_EQ(r.run.out, clean.run.out);
  EXPECT_EQ(r.timeSeries, clean.timeSeries);
  EXPECT_EQ(r.cellList, clean.cellList);
  EXPECT_NE(r.timeSeries, kEarlierTimeSeries);
}

}  // namespace
