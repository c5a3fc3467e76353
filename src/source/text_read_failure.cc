/*
 * Turns a failed pass's outcome into one message for the user, naming the file as shownPath gives
 * it. describeRecord places a record by counting kGridRows records a month from January of
 * kFirstDataYear. misshapenText says what a malformed record held. describeReadFailure picks the
 * message by the outcome's kind and asks the caller's readersOf which regions needed the record.
 */
#include "source/text_read_failure.h"

#include <cstring>

#include "grid/data_file_layout.h"
#include "text/shown_text.h"

namespace {

const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// Where record `record` (counting from 1) lies in the grid and the calendar.
std::string describeRecord(int64_t record) {
  // Records count from 1 but the arithmetic counts from 0: record kGridRows + 1 gives index
  // kGridRows and month 1, so February of kFirstDataYear, grid row 1.
  const int64_t index = record - 1;
  const int64_t month = index / kGridRows;
  return "record " + std::to_string(record) + " (" + kMonthNames[month % kMonthsPerYear] + " " +
         std::to_string(kFirstDataYear + month / kMonthsPerYear) + ", grid row " +
         std::to_string(index % kGridRows + 1) + ")";
}

// What a record that is not of the file's shape holds.
std::string misshapenText(const ReadOutcome& outcome) {
  const std::string& start = outcome.start;
  // The kept start is the whole record when its size equals the record's length, and it is then
  // quoted in full rather than as a beginning.
  const bool whole = static_cast<int64_t>(start.size()) == outcome.length;
  std::string text;
  // An empty record is told apart before a blank one, so a length of 0 is never called blank.
  if (outcome.length == 0) {
    text = "is empty";
  } else if (outcome.blank) {
    text = "is blank (" + std::to_string(outcome.length) + " characters)";
  } else if (outcome.blankEnd) {
    text = "ends in a blank, where its last value ends in a digit";
    if (!start.empty()) text += " (it starts \"" + shownText(start) + "\")";
  } else {
    text = "holds " + std::to_string(outcome.length) + " characters";
    if (!start.empty()) {
      text += whole ? " (\"" + shownText(start) + "\")" : " (starting \"" + shownText(start) + "\")";
    }
  }
  // Without a line feed this record is the file's last, so the cut is added to whichever
  // description was chosen.
  if (!outcome.lineFeed) text += " and ends the file without a line end: the file is cut short";
  return text;
}

}  // namespace

std::string describeReadFailure(const ReadOutcome& outcome, const std::string& dataPath,
                                const std::function<std::string(int32_t row, int32_t column)>& readersOf,
                                int64_t recordLimit) {
  const std::string path = shownPath(dataPath);
  switch (outcome.kind) {
    case ReadOutcome::Kind::EndPassingOver:
      return "the data file " + path + " ends at " + describeRecord(outcome.record) +
             ", before the span does (a complete file has 4320 records a year from 1901 to 2016)";
    case ReadOutcome::Kind::EndInBoxRow:
      // Column 0 asks for the regions needing any cell of the row, since the file ended within it.
      return "the data file " + path + " ends at " + describeRecord(outcome.record) + ", which region(s) " +
             readersOf(outcome.row, 0) + " need";
    case ReadOutcome::Kind::BadField: {
      // Grid columns count from 1: with a width of 6, column 3 spans characters 13 to 18.
      const int32_t first = (outcome.column - 1) * kFieldWidth + 1;
      return "the data file " + path + " does not read: " + describeRecord(outcome.record) + ", column " +
             std::to_string(first) + "-" + std::to_string(first + kFieldWidth - 1) + " (grid column " +
             std::to_string(outcome.column) + ") is not a number; it belongs to region(s) " +
             readersOf(outcome.row, outcome.column);
    }
    case ReadOutcome::Kind::ReadFailed:
      return "cannot read the data file " + path + ": " + std::strerror(outcome.errorNumber);
    case ReadOutcome::Kind::RecordTooLong:
      return path + " is not a data file of this kind: its " + describeRecord(outcome.record) +
             " goes on for more than " + std::to_string(recordLimit) +
             " characters without a line end, where a data file's records have 4321";
    case ReadOutcome::Kind::Misshapen:
      return "the data file " + path + " does not read: its " + describeRecord(outcome.record) + " " +
             misshapenText(outcome) + ", where every record holds 720 values of 6 characters (" +
             std::to_string(kRecordLength - 1) + " characters, the last a digit, then the line end)";
    case ReadOutcome::Kind::NotWholeYears:
      // Here length is what follows the last whole record, and it is named only when some
      // characters remain.
      return "the data file " + path + " holds " + std::to_string(outcome.fileBytes) +
             " bytes: " + std::to_string(outcome.record) + " records of " + std::to_string(outcome.recordBytes) +
             " characters (line end included)" +
             (outcome.length > 0 ? " and " + std::to_string(outcome.length) + " characters more" : "") +
             ", which is not whole years of 4320 records; a record is missing or doubled, or the file is cut short "
             "(the records the span needs read well, but which of them are in their place cannot be told)";
    case ReadOutcome::Kind::Done:
      break;
  }
  // Done is no failure and yields the empty string.
  return "";
}
