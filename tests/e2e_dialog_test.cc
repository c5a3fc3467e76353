// The two console dialogs of the real program, fed through a pipe: every message path, rejected
// boxes and spans, and the runs that end inside a dialog.
//
// Runs that end inside the dialogs are compared whole. Runs that get past them are compared up to
// the span's confirmation question, which is the dialogs' last output.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/console_texts.h"
#include "support/file_contents.h"
#include "support/program_run.h"

namespace {

const std::string kIntroduction =
    "\n    Select the Geographical Range of data to extract\n"
    "\n  This data set is spatially shaped like a rectangle where\n"
    "  the top left corner is defined by the coordinates\n\n"
    "  -180.0 Lon./90.0 Lat. and the bottom right coordinates are\n"
    "  180.0 Lon./-90.0 Lat.  (see diagram below)\n"
    "\n   -180.0/90.0                                     180.0/90.0\n"
    "         :------------------------------------------:\n"
    "         :                                          :\n"
    "         :                                          :\n"
    "         :           Our Beautiful Planet           :\n"
    "         :                                          :\n"
    "         :                                          :\n"
    "         :                                          :\n"
    "         :                                          :\n"
    "         :------------------------------------------:\n"
    "   -180.0/-90.0                                      180.0/-90.0\n"
    "\n  Enter the range of Latitude and Longitude\n"
    "  from which you would like to extract your data.\n"
    "\n  Enter values as REAL numbers to the nearest 0.5\n"
    "  degree. EXAMPLE a Latitude entered as -89.75 defines \n"
    "  cells bounded on the bottom by -90.0 degrees SOUTH.\n"
    "  Similarly a longitude entered as 179.75 are the cells \n"
    "  bounded to the right by 180.0 degrees EAST).\n\n"
    "\n  All LONGITUDES WEST or [LEFT] of Greenwich  \n"
    "  are NEGATIVE and EAST or [RIGHT] of Greenwich  \n"
    "  are POSITIVE\n"
    "\n  All LATITUDES SOUTH or [BELOW] the Equator are\n"
    "  NEGATIVE and NORTH latitudes, [ABOVE] the equator, are\n"
    "  POSITIVE.\n"
    "\n  Each grid cell value is the observation for that  \n"
    "  cells mid-point. Example: for the cell 90.0 Lat. -180.0\n"
    "  Lon. The actual grid point value given is centered \n"
    "  over (89.75,-179.75).\n\n"
    "  HIT RETURN to continue\n";

const std::string kNoPoint = "\n        Value entered must contain a decimal place.\n         Try Again\n\n";

std::string invalidLatMax(const std::string& value) {
  return "\n Invalid latitude: " + value + "\n\n        Valid range is 90.0 <-> -90.0\n";
}
std::string minAboveMax(const std::string& max) {
  return "\n        Your Min. Lat is greater than your Max.Lat\n         MAX. LAT =>  " + max +
         "\n        Valid range is" + max + " -> -90.0\n";
}
std::string invalidLatMin(const std::string& value, const std::string& max) {
  return "\n Invalid latitude: " + value + "\n\n        Valid range is" + max + " -> -90.0\n";
}
std::string invalidLonMin(const std::string& value) {
  return " Invalid longitude: " + value + "\n\n        Valid range is 180.0 <-> -180.0\n";
}

// One edge of the drawn box from its eight-column fields.
std::string edge(const std::string& left, const std::string& lat, const std::string& right) {
  return " " + left + "/" + lat + ":------------------------------:" + right + "/" + lat + "\n";
}
// The box with its four corners and the confirmation question.
std::string areaBox(const std::string& left, const std::string& right, const std::string& latMax,
                    const std::string& latMin) {
  const std::string side = std::string(18, ' ') + ":                              :\n";
  const std::string heads = "     Lon.    Lat                                     Lon.     Lat.\n";
  return "\n Area defined is :\n\n" + heads + edge(left, latMax, right) + side + side + side + std::string(18, ' ') +
         ":        Your Selection        :\n" + side + side + side + edge(left, latMin, right) + heads +
         "\n Is this ok? [T]rue or [F]alse ==> ";
}

const std::string kSpanHeading = "\n Define the time span to select data from;\n Valid years are 1901-2016\n";
const std::string kFirstYear = "\n        Enter the First Year Of Data.\n" + kFirstYearPrompt;
const std::string kLastYear = "\n        Enter the Last Year Of Data.\n" + kLastYearPrompt;
const std::string kFirstYearWarning = "\n        *WARNING* FYOD must be >= 1901 and <= 2016\n";
std::string lastYearWarning(const std::string& first) {
  return "\n        *WARNING* LYOD must be >= " + first + " and <= 2016\n";
}
std::string spanShown(const std::string& first, const std::string& last) {
  return "\n Values Entered are:\n\n yrmin= " + first + " yrmax= " + last + "\n\n Is this ok? [T]rue or [F]alse ==> ";
}

const std::string kTypicalBox = areaBox("  -10.00", "   20.00", "   45.00", "   30.00");
const std::string kTypicalArea =
    kIntroduction + kLatMaxPrompt + kLatMinPrompt + kLonMaxPrompt + kLonMinPrompt + kTypicalBox;
const std::string kTypicalAreaAnswers = "\n45.0\n30.0\n20.0\n-10.0\nT\n";
const std::string kTypicalDialogs =
    std::string(kBanner) + kTypicalArea + kSpanHeading + kFirstYear + kLastYear + spanShown(" 1950", " 1960");

// Runs the program next to an (empty) data file, so it gets past the not-found check.
ProgramRun runDialogs(std::string_view input) {
  const std::string folder = makeProgramFolder();
  writeFile(folder + "/" + std::string(kDataFileName), "");
  return runProgram(folder, input);
}

// A run that ends inside the dialogs: at the end of input, or on an illegal character.
void expectEndInDialog(std::string_view input, const std::string& shown,
                       std::string_view reason = "Attempt to read past end of file") {
  const ProgramRun run = runDialogs(input);
  EXPECT_EQ(std::string(kBanner) + shown, run.out) << "input '" << input << "'";
  EXPECT_EQ(2, run.exitStatus) << "input '" << input << "'";
  EXPECT_NE(std::string::npos, run.err.find("reading standard input")) << run.err;
  EXPECT_NE(std::string::npos, run.err.find(reason)) << run.err;
}

// A run that gets past the dialogs: what they show, up to the span's confirmation question.
void expectDialogs(std::string_view input, const std::string& shown) {
  const ProgramRun run = runDialogs(input);
  EXPECT_EQ(std::string(kBanner) + shown, run.out.substr(0, kBanner.size() + shown.size()))
      << "input '" << input << "'";
}

TEST(Dialogs, TypicalRunShowsBothDialogs) {
  const char* inputs[] = {
      "\n45.0\n30.0\n20.0\n-10.0\nT\n1950\n1960\nT\n",
      "\r\n45.0\r\n30.0\r\n20.0\r\n-10.0\r\nT\r\n1950\r\n1960\r\nT\r\n",
      // A tab after three characters reaches column 8, so what follows it is never read.
      "\t\n45.0\t\n30.0\t5\n20.0\t\n-10.0\t\n\tT\n1950\t\n1960\t\n\t.true.\n",
  };
  for (const char* input : inputs) {
    const ProgramRun run = runDialogs(input);
    EXPECT_EQ(kTypicalDialogs, run.out.substr(0, kTypicalDialogs.size())) << "input '" << input << "'";
    // Nothing of the dialogs follows: the span was accepted.
    EXPECT_EQ(std::string::npos, run.out.find("Define the time span", kTypicalDialogs.size()));
  }
}

TEST(Dialogs, RunEndsAtTheEndOfInputAtEveryPrompt) {
  const std::string area = kTypicalAreaAnswers;
  const std::string span = kTypicalArea + kSpanHeading;
  struct Case {
    std::string input;
    std::string shown;
  };
  const Case cases[] = {
      {"", kIntroduction},
      {"\n", kIntroduction + kLatMaxPrompt},
      {"\n45.0\n", kIntroduction + kLatMaxPrompt + kLatMinPrompt},
      {"\n45.0\n30.0\n", kIntroduction + kLatMaxPrompt + kLatMinPrompt + kLonMaxPrompt},
      {"\n45.0\n30.0\n20.0\n", kIntroduction + kLatMaxPrompt + kLatMinPrompt + kLonMaxPrompt + kLonMinPrompt},
      {"\n45.0\n30.0\n20.0\n-10.0\n", kTypicalArea},
      {"\n45.0\n30.0\n20.0\n-10.0\n\n  \n", kTypicalArea},  // empty lines are passed over
      {"\n45.0\n30.0\n20.0\n-10.0\nF\n", kTypicalArea + kIntroduction},
      {area, span + kFirstYear},
      {area + "19a0\n", span + kFirstYear + kFirstYear},
      {area + "1950\n", span + kFirstYear + kLastYear},
      {area + "1950\n1960\n", span + kFirstYear + kLastYear + spanShown(" 1950", " 1960")},
      {area + "1950\n1960\n\n", span + kFirstYear + kLastYear + spanShown(" 1950", " 1960")},
  };
  for (const Case& c : cases) expectEndInDialog(c.input, c.shown);
}

TEST(Dialogs, IllegalCharacterInACoordinateEndsTheRun) {
  expectEndInDialog("\n45.5abc\nT\n", kIntroduction + kLatMaxPrompt, "Illegal character in numeric input");
  // 10 is no repeat count, so its asterisk is an illegal character.
  expectEndInDialog("\n45.0\n30.0\n20.0\n10*45.0\n",
                    kIntroduction + kLatMaxPrompt + kLatMinPrompt + kLonMaxPrompt + kLonMinPrompt,
                    "Illegal character in numeric input");
}

TEST(Dialogs, LatitudeMessages) {
  expectEndInDialog("\n45\n95.0\n-90.5\n45.0\n50.0\n95.0\n-90.5\n30\n",
                    kIntroduction + kLatMaxPrompt + kNoPoint + kLatMaxPrompt + invalidLatMax(" 95.00") + kLatMaxPrompt +
                        invalidLatMax("-90.50") + kLatMaxPrompt + kLatMinPrompt + minAboveMax(" 45.00") +
                        kLatMinPrompt + minAboveMax(" 45.00") + kLatMinPrompt + invalidLatMin("-90.50", " 45.00") +
                        kLatMinPrompt + kNoPoint + kLatMinPrompt);
  // The value fills all six columns after "Valid range is".
  expectEndInDialog("\n-45.0\n-40.0\n",
                    kIntroduction + kLatMaxPrompt + kLatMinPrompt + minAboveMax("-45.00") + kLatMinPrompt);
  // A point beyond column 8 does not count.
  expectEndInDialog("\n12345678.5\n", kIntroduction + kLatMaxPrompt + kNoPoint + kLatMaxPrompt);
}

TEST(Dialogs, LongitudeMessages) {
  // The maximum longitude has no range test; the minimum's message follows the answer line directly.
  expectEndInDialog("\n45.0\n30.0\n20\n500.0\n-190.0\n180.5\n-10\n",
                    kIntroduction + kLatMaxPrompt + kLatMinPrompt + kLonMaxPrompt + kNoPoint + kLonMaxPrompt +
                        kLonMinPrompt + invalidLonMin("-190.00") + kLonMinPrompt + invalidLonMin(" 180.50") +
                        kLonMinPrompt + kNoPoint + kLonMinPrompt);
}

TEST(Dialogs, LimitsAreAcceptedAndARejectedBoxStartsAgainFromTheIntroduction) {
  expectEndInDialog("\n90.0\n-90.0\n200.0\n180.0\nF\n\n-90.0\n-90.0\n-500.0\n-180.0\n",
                    kIntroduction + kLatMaxPrompt + kLatMinPrompt + kLonMaxPrompt + kLonMinPrompt +
                        areaBox("  180.00", "  200.00", "   90.00", "  -90.00") + kIntroduction + kLatMaxPrompt +
                        kLatMinPrompt + kLonMaxPrompt + kLonMinPrompt +
                        areaBox(" -180.00", " -500.00", "  -90.00", "  -90.00"));
}

TEST(Dialogs, RestartedBoxKeepsValuesUntilReplaced) {
  // After "no", an empty value keeps the maximum latitude of the first pass. The lone comma at the
  // second confirmation keeps the flag the decimal-point rule left true, so the box is accepted.
  // The second box crosses the 180-degree meridian and is drawn as entered.
  expectDialogs("\n45.0\n30.0\n20.0\n-10.0\nno\n\n,45.\n2*30.0\n-170.0\n170.0\n,\n1950\n1960\nT\n",
                kTypicalArea + kIntroduction + kLatMaxPrompt + kLatMinPrompt + kLonMaxPrompt + kLonMinPrompt +
                    areaBox("  170.00", " -170.00", "   45.00", "   30.00") + kSpanHeading + kFirstYear + kLastYear +
                    spanShown(" 1950", " 1960"));
}

TEST(Dialogs, YearMessages) {
  // Unreadable years ask again without a word; an empty line reads as 0.
  expectEndInDialog(kTypicalAreaAnswers + "1900\n2017\n19a0\n\n1950abc\n1949\n2017\n19.5\n1950\n",
                    kTypicalArea + kSpanHeading + kFirstYear + kFirstYearWarning + kFirstYear + kFirstYearWarning +
                        kFirstYear + kFirstYear + kFirstYearWarning + kFirstYear + kLastYear + lastYearWarning("1950") +
                        kLastYear + lastYearWarning("1950") + kLastYear + kLastYear + spanShown(" 1950", " 1950"));
}

TEST(Dialogs, RejectedSpanStartsAgainFromItsHeading) {
  // After a false answer a lone comma keeps the flag false; the box is never asked again.
  expectDialogs(kTypicalAreaAnswers + "2016\n2016\nF\n1901\n1901\n,\n1950\n1960\nT\n",
                kTypicalArea + kSpanHeading + kFirstYear + kLastYear + spanShown(" 2016", " 2016") + kSpanHeading +
                    kFirstYear + kLastYear + spanShown(" 1901", " 1901") + kSpanHeading + kFirstYear + kLastYear +
                    spanShown(" 1950", " 1960"));
}

}  // namespace
