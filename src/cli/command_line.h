// The program's command line: the interactive program without arguments, or `gridsifter extract`
// with its options, or the help and version texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct RegionRequest {
  std::string name;
  bool isPoint = false;
  float north = 0, south = 0, east = 0, west = 0;  // a box, as written, rounded to single precision (strtof)
  double lat = 0, lon = 0;                          // a point
  std::string origin;   // where it was given, for messages: "--box", "--point", or "FILE:LINE"
};

struct ExtractOptions {
  std::string dataFile;             // empty: the default (the driver looks in the current folder, then the program's)
  int32_t firstYear = 1901, lastYear = 2016;
  std::vector<RegionRequest> regions;   // in the order given: --box/--point/--regions as they come on the line
  std::string outDir = ".";
  bool tsf = true, xy = true, csv = true, nc = false, svg = false, mean = false;  // --format; default tsf,xy,csv
  int ncDeflate = -1;               // --nc-deflate LEVEL 0..9; -1 = the writer's default
  bool dryRun = false, quiet = false;
  std::string commandLine;          // argv joined by blanks, each argument quoted for a POSIX shell when it needs it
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

std::string_view usageText();          // gridsifter --help / -h
std::string_view extractUsageText();   // gridsifter extract --help (fits one screen, with an example)
std::string_view versionText();        // "gridsifter 1.1.0\n"

// The program's version, as the files of an extraction record it.
inline constexpr std::string_view kProgramVersion = "1.1.0";
