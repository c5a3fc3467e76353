// The program's command line: the interactive program without arguments, or `gridsifter extract`
// with its options, or the help and version texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/output_formats.h"
#include "extract/region.h"
#include "grid/data_file_layout.h"
#include "netcdf/netcdf_module.h"

struct ExtractOptions {
  std::string dataFile;  // empty: the default (looked for in the current folder, then the program's)
  std::string variable;  // --var: the netCDF variable; empty: the one with time, latitude and longitude
  int32_t firstYear = 0, lastYear = 0;  // 0: every year of the data file
  std::string yearsGiven;  // --years as given, for messages; empty when not given
  std::vector<Region> regions;  // in the order given: --box/--point/--regions/--polygons/--ar6 as they come
  std::vector<std::string> regionsFiles;  // the --regions files, which the run never replaces
  std::string nameField = "name";  // the property that names the features of --polygons files
  std::string outDir = ".";
  FormatSet formats = defaultFormats();
  int ncDeflate = kDefaultNetcdfDeflate;  // --nc-deflate LEVEL 0..9
  bool dryRun = false, quiet = false;
  std::string commandLine;  // argv joined by blanks, each argument quoted for a POSIX shell when it needs it
};

enum class CommandKind { Interactive, Extract, Help, ExtractHelp, Version };

struct Command {
  CommandKind kind = CommandKind::Interactive;
  ExtractOptions options;
};

// Parses argv. argc == 1 -> Interactive. False on a usage error, with `error` holding the whole message
// to print on standard error (it names the option and value, says what would be accepted, and ends with
// "Try 'gridsifter --help' for usage." or "Try 'gridsifter extract --help' for usage.", then a line feed).
// A --help or -h among the options of extract wins over any other mistake on the line.
bool parseCommandLine(int argc, const char* const* argv, Command& command, std::string& error);

std::string_view usageText();    // gridsifter --help / -h
std::string extractUsageText();  // gridsifter extract --help (fits one screen, with an example)
std::string_view versionText();  // "gridsifter 1.1.0\n"

// The option lines of `gridsifter extract --help`, made from the table the parser reads: every
// option's synopsis, what it does and, where it has one, its default as the parser sets it.
std::string extractOptionLines(bool regionOptions);

// The program's version, as the files of an extraction record it.
inline constexpr std::string_view kProgramVersion = "1.1.0";
