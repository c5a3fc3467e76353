#include "support/reader_endings.h"

#include <gtest/gtest.h>

#include "grid/missing_value.h"
#include "support/console_texts.h"
#include "support/data_fixture.h"

namespace {

// Rows 91..92, columns 341..344; and rows 91..92, columns 381..382.
constexpr AreaSelection kBox = {45.0f, 44.0f, -8.0f, -10.0f};
constexpr AreaSelection kOtherBox = {45.0f, 44.0f, 11.0f, 10.0f};
// Row 161, columns 1..2 and 719..720.
constexpr AreaSelection kDateLineBox = {10.0f, 9.5f, -179.0f, 179.0f};

// Two years of land in rows 91..92, cut right before record `record` (counting from 0).
std::string twoYearsCutAt(int record) {
  const std::string data = rowsData(2, {91, 92}, plainValue);
  return data.substr(0, recordStart(data, record));
}

}  // namespace

const std::vector<ReaderEnding>& readerEndings() {
  static const std::vector<ReaderEnding> cases = {
      // The span 1901..1902, but the file stops after the rows north of the box in January 1902.
      {"EndOfFileBeforeTheFirstBoxRow",
       [] { return boxRowsAmidBadFields(1, 91, 92, plainValue) + std::string(90, '\n'); }, kBox, 1901, 1902, -1, 0,
       kEndOfFileLines, ""},
      // January 1902 stops after row 91, the first row of the box.
      {"EndOfFileAfterTheFirstBoxRow", [] { return twoYearsCutAt(4320 + 91); }, kOtherBox, 1901, 1902, -1, 0,
       kEndOfFileLines, ""},
      // The file stops in the rows south of the box of December 1901: the I/O error end.
      {"EndOfFileSouthOfTheBoxInTheLastMonth",
       [] {
         std::string data = boxRowsAmidBadFields(1, 91, 92, plainValue);
         data.resize(data.size() - 10);
         return data;
       },
       kBox, 1901, 1901, -1, 2, "", kReadPastEndReport},
      // January 1902 stops ten rows south of the box.
      {"EndOfFileSouthOfTheBoxInAnEarlierMonth", [] { return twoYearsCutAt(4320 + 102); }, kOtherBox, 1901, 1902, -1, 2,
       "", kReadPastEndReport},
      // Also in the years before the span.
      {"EndOfFileBeforeTheSpan", [] { return std::string(4000, '\n'); }, kBox, 1902, 1902, -1, 2, "",
       kReadPastEndReport},
      // A bad field in a sea cell of a later month is converted all the same: March, row 92.
      {"BadFieldInASeaCellOfALaterMonth",
       [] {
         EXPECT_EQ(patternValue(1901, 1901, 1, 92, 343), MISSING_VALUE) << "the cell is no sea cell";
         return withBadField(
             boxRowsAmidBadFields(1, 91, 92, [](int y, int m, int r, int c) { return patternValue(1901, y, m, r, c); }),
             2 * 360 + 91, 343);
       },
       kBox, 1901, 1901, -1, 0, readErrorLines("R1"), ""},
      // Row 92 of March 1902, column 382.
      {"BadFieldInTheSecondYear",
       [] {
         return withBadField(rowsData(2, {91, 92}, plainValue), 4320 + 2 * 360 + 91, 382);
       },
       kOtherBox, 1901, 1902, -1, 0, readErrorLines("R1"), ""},
      {"BadFieldInADateLineBoxRow",
       [] { return withBadField(boxRowsAmidBadFields(1, 161, 161, plainValue), 160, 720); }, kDateLineBox, 1901, 1901,
       -1, 0, readErrorLines("R2"), ""},
      // lonMin = lonMax gives a repeat count of 0: the read fails before its record is even needed,
      // once the records before the box are passed over.
      {"ABoxWithoutColumns",
       [] { return std::string(4320 + 90, '\n'); },
       {45.0f, 44.0f, 45.0f, 45.0f},
       1902,
       1902,
       0,
       0,
       readErrorLines("R1"),
       ""},
      // A date-line box whose segment 1, east of the date line, is empty.
      {"ADateLineBoxWithoutColumnsEastOfTheDateLine",
       [] { return std::string(90, '\n'); },
       {45.0f, 44.0f, -180.0f, 170.0f},
       1901,
       1901,
       0,
       0,
       readErrorLines("R2"),
       ""},
  };
  return cases;
}
