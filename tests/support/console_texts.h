// What the interactive program writes to its console, as the tests expect it byte for byte: the
// banner, the prompts tests wait for or cut the output at, and the reader's endings.
#pragma once

#include <string>
#include <string_view>

// The ten banner lines every run starts with.
inline constexpr std::string_view kBanner =
    "\n Program Gridsifter\n\n\n This program serves the gridded 0.5x0.5 degree \n"
    " LAND AREA ONLY CRU TS3.25 scPDSI data in file \n scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new\n"
    " University of East Anglia, U.K \n\n Last Update - 5/2017 -rvm:\n";

// The pause at the end of the introduction: from here on a run holds its files.
inline const std::string kIntroPause = "  HIT RETURN to continue\n";

// Prompts leave their line open; with piped input nothing is echoed, so what follows a prompt
// continues its line.
inline const std::string kLatMaxPrompt = "        Enter Max Latitude  [TOP]   ==> ";
inline const std::string kLatMinPrompt = "        Enter Min Latitude  [BOTTOM]==> ";
inline const std::string kLonMaxPrompt = "        Enter Max Longitude [RIGHT] ==> ";
inline const std::string kLonMinPrompt = "        Enter Min Longitude [LEFT]  ==> ";
inline const std::string kFirstYearPrompt = "        FYOD ==> ";
inline const std::string kLastYearPrompt = "        LYOD ==> ";

// The span's confirmation, the dialogs' last output: what follows it is the extraction's.
inline const std::string kSpanConfirmation = " Is this ok? [T]rue or [F]alse ==> ";

// The data file ends before a box row the run still needs.
inline const std::string kEndOfFileLines =
    "\n End Of File Reached Prematurely :scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new                         \n"
    " This should not happen.  Check file for complete content\n"
    " Program Terminating \n"
    "\n";

// A field of the box cannot be read; `which` is R1 for an ordinary row read, R2 for a date-line one.
inline std::string readErrorLines(std::string_view which) {
  return "\n Error Reading Grid Values: " + std::string(which) +
         "\n Program Terminating Without Completion\n"
         " Try re-entering your search criteria again being sure to\n"
         " enter values as real numbers\n";
}

// The error report of a data file that ends in a record the run passes over.
inline const std::string kReadPastEndReport =
    "reading scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new: Attempt to read past end of file";
