#include "cli/command_line.h"

#include <charconv>

#include "cli/region_fields.h"
#include "cli/regions_file.h"

namespace {

constexpr std::string_view kTryHelp = "Try 'gridsifter --help' for usage.\n";
constexpr std::string_view kTryExtractHelp = "Try 'gridsifter extract --help' for usage.\n";
constexpr int32_t kFirstDataYear = 1901;
constexpr int32_t kLastDataYear = 2016;

// Characters that a POSIX shell takes literally in any word.
bool isShellSafe(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
}

// An argument as a POSIX shell would have to be given it: as it is when that is safe, else in single
// quotes, a quote inside becoming '\''. The command's own word is quoted when it holds '=', which
// would make it an assignment.
std::string shellWord(std::string_view argument, bool commandWord) {
  bool safe = !argument.empty();
  for (char c : argument) safe = safe && isShellSafe(c) && !(commandWord && c == '=');
  if (safe) return std::string(argument);
  std::string word = "'";
  for (char c : argument) {
    if (c == '\'') {
      word += "'\\''";
    } else {
      word += c;
    }
  }
  return word + "'";
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

enum class Option { Data, Years, Box, Point, Regions, Out, Format, NcDeflate, DryRun, Quiet, Help };

struct KnownOption {
  std::string_view name;
  Option option;
  std::string_view valueName;  // empty for an option that takes no value
};

constexpr KnownOption kOptions[] = {
    {"--data", Option::Data, "FILE"},
    {"--years", Option::Years, "FIRST-LAST"},
    {"--box", Option::Box, "NAME=NORTH,SOUTH,EAST,WEST"},
    {"--point", Option::Point, "NAME=LAT,LON"},
    {"--regions", Option::Regions, "FILE"},
    {"--out", Option::Out, "DIR"},
    {"--format", Option::Format, "LIST"},
    {"--nc-deflate", Option::NcDeflate, "LEVEL"},
    {"--dry-run", Option::DryRun, ""},
    {"--quiet", Option::Quiet, ""},
    {"--help", Option::Help, ""},
};

const KnownOption* findOption(std::string_view name) {
  for (const KnownOption& known : kOptions) {
    if (known.name == name) return &known;
  }
  if (name == "-h") return &kOptions[std::size(kOptions) - 1];
  return nullptr;
}

// Parsing state of `gridsifter extract`: the options so far, the names taken, and what has been given
// once already (those options may not be repeated: a second --years is more likely a mistake than
// a wish to override the first).
struct ExtractParse {
  ExtractOptions& options;
  RegionNames names;
  bool given[std::size(kOptions)] = {};
};

bool readYear(std::string_view text, int32_t& year) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  std::from_chars(text.data(), text.data() + text.size(), year);
  return true;
}

// --years FIRST-LAST or YEAR; the problem without the option's name.
std::string parseYears(std::string_view value, ExtractOptions& options) {
  const size_t dash = value.find('-');
  int32_t first = 0, last = 0;
  const bool read = dash == std::string_view::npos
                        ? readYear(value, first) && readYear(value, last)
                        : readYear(value.substr(0, dash), first) && readYear(value.substr(dash + 1), last);
  if (!read) return "expected FIRST-LAST or YEAR, e.g. 1950-1980 or 1950";
  for (int32_t year : {first, last}) {
    if (year < kFirstDataYear || year > kLastDataYear) {
      return "the year " + std::to_string(year) + " is not within 1901-2016, the years of the data file";
    }
  }
  if (first > last) return "the first year " + std::to_string(first) + " is after the last " + std::to_string(last);
  options.firstYear = first;
  options.lastYear = last;
  return {};
}

constexpr std::string_view kFormats = "tsf, xy, csv, nc, svg, mean";

std::string parseFormats(std::string_view value, ExtractOptions& options) {
  if (value.empty()) return "the list is empty; choose from " + std::string(kFormats);
  bool tsf = false, xy = false, csv = false, nc = false, svg = false, mean = false;
  struct Known {
    std::string_view name;
    bool& flag;
  };
  const Known known[] = {{"tsf", tsf}, {"xy", xy}, {"csv", csv}, {"nc", nc}, {"svg", svg}, {"mean", mean}};
  size_t start = 0;
  while (true) {
    const size_t comma = value.find(',', start);
    const std::string_view item = value.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    std::string lower(item);
    for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    bool found = false;
    for (const Known& k : known) {
      if (k.name == lower) k.flag = found = true;
    }
    if (!found) {
      if (item.empty()) return "the list has an empty entry; choose from " + std::string(kFormats);
      return "unknown format " + quoted(item) + "; choose from " + std::string(kFormats);
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  options.tsf = tsf;
  options.xy = xy;
  options.csv = csv;
  options.nc = nc;
  options.svg = svg;
  options.mean = mean;
  return {};
}

// --box NAME=NORTH,SOUTH,EAST,WEST or --point NAME=LAT,LON.
std::string parseRegion(std::string_view value, bool isPoint, const std::string& where, ExtractParse& parse) {
  const std::string_view shape = isPoint ? "NAME=LAT,LON, e.g. zurich=47.37,8.54"
                                         : "NAME=NORTH,SOUTH,EAST,WEST, e.g. alps=48,43.5,16,5";
  const size_t equals = value.find('=');
  if (equals == std::string_view::npos) return "expected " + std::string(shape);
  RegionRequest region;
  region.isPoint = isPoint;
  region.origin = isPoint ? "--point" : "--box";
  region.name = std::string(value.substr(0, equals));
  if (std::string problem = checkRegionName(region.name); !problem.empty()) return problem;

  std::string_view texts[4];
  const size_t expected = isPoint ? 2 : 4;
  size_t count = 0;
  std::string_view rest = value.substr(equals + 1);
  while (true) {
    const size_t comma = rest.find(',');
    if (count < expected) texts[count] = trimField(rest.substr(0, comma));
    ++count;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (count != expected) {
    return "expected " + std::to_string(expected) + " numbers after the name, not " + std::to_string(count) +
           " (" + std::string(shape) + ")";
  }
  static const char* const kBoxLabels[] = {"NORTH", "SOUTH", "EAST", "WEST"};
  static const char* const kPointLabels[] = {"LAT", "LON"};
  int badField = 0;
  std::string problem = isPoint ? readPointCoordinates(texts, kPointLabels, region, badField)
                                : readBoxBounds(texts, kBoxLabels, region, badField);
  if (!problem.empty()) return problem;
  if (problem = claimRegionName(parse.names, region.name, where); !problem.empty()) return problem;
  parse.options.regions.push_back(std::move(region));
  return {};
}

// Applies one option and its value; the problem, when there is one, is the whole line to show.
std::string applyOption(const KnownOption& known, std::string_view value, ExtractParse& parse) {
  ExtractOptions& options = parse.options;
  const std::string named = std::string(known.name) + " " + quoted(value) + ": ";
  const size_t index = static_cast<size_t>(&known - kOptions);
  const bool single = known.option != Option::Box && known.option != Option::Point && known.option != Option::Regions &&
                      known.option != Option::DryRun && known.option != Option::Quiet;
  if (single && parse.given[index]) return "option " + std::string(known.name) + " is given more than once";
  parse.given[index] = true;
  std::string problem;
  switch (known.option) {
    case Option::Data:
      if (value.empty()) return named + "the file name is empty";
      options.dataFile = std::string(value);
      return {};
    case Option::Years:
      problem = parseYears(value, options);
      break;
    case Option::Box:
    case Option::Point:
      problem = parseRegion(value, known.option == Option::Point, std::string(known.name) + " " + quoted(value), parse);
      break;
    case Option::Regions:
      if (value.empty()) return named + "the file name is empty";
      if (!readRegionsFile(std::string(value), options.regions, parse.names, problem)) return problem;
      return {};
    case Option::Out:
      if (value.empty()) return named + "the folder name is empty";
      options.outDir = std::string(value);
      return {};
    case Option::Format:
      problem = parseFormats(value, options);
      break;
    case Option::NcDeflate:
      if (value.size() != 1 || value[0] < '0' || value[0] > '9') return named + "expected a level from 0 (none) to 9";
      options.ncDeflate = value[0] - '0';
      return {};
    case Option::DryRun:
      options.dryRun = true;
      return {};
    case Option::Quiet:
      options.quiet = true;
      return {};
    case Option::Help:
      return {};
  }
  return problem.empty() ? problem : named + problem;
}

bool parseExtract(int argc, const char* const* argv, Command& command, std::string& error) {
  ExtractParse parse{command.options, {}, {}};
  std::string problem;  // the first mistake; the line is still looked through for --help
  bool help = false;
  for (int i = 2; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const size_t equals = argument.find('=');
    const bool longForm = argument.substr(0, 2) == "--";
    const std::string_view name = longForm ? argument.substr(0, equals) : argument;
    const KnownOption* const known = argument.size() > 1 && argument[0] == '-' ? findOption(name) : nullptr;
    std::string mistake;
    std::string_view value;
    if (known == nullptr) {
      if (argument.size() > 1 && argument[0] == '-') {
        mistake = "unknown option " + quoted(name);
      } else {
        mistake = "unexpected argument " + quoted(argument) + "; every value belongs to an option";
      }
    } else if (known->valueName.empty()) {
      if (longForm && equals != std::string_view::npos) {
        mistake = "option " + std::string(known->name) + " takes no value, not " + quoted(argument.substr(equals + 1));
      }
      help = help || known->option == Option::Help;
    } else if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      mistake = "option " + std::string(known->name) + " needs a value: " + std::string(known->name) + " " +
                std::string(known->valueName);
    }
    if (problem.empty() && mistake.empty() && known != nullptr) mistake = applyOption(*known, value, parse);
    if (problem.empty()) problem = mistake;
  }
  if (help) {
    command.kind = CommandKind::ExtractHelp;
    return true;
  }
  if (problem.empty() && command.options.regions.empty()) {
    problem = "no region given: use --box, --point or --regions";
  }
  if (!problem.empty()) {
    error = "gridsifter extract: " + problem + "\n" + std::string(kTryExtractHelp);
    return false;
  }
  command.kind = CommandKind::Extract;
  return true;
}

}  // namespace

bool parseCommandLine(int argc, const char* const* argv, Command& command, std::string& error) {
  command = Command{};
  error.clear();
  for (int i = 0; i < argc; ++i) {
    if (i > 0) command.options.commandLine += ' ';
    command.options.commandLine += shellWord(argv[i], i == 0);
  }
  if (argc <= 1) return true;  // the interactive program

  const std::string_view first = argv[1];
  std::string problem;
  if (first == "extract") return parseExtract(argc, argv, command, error);
  if (first == "--help" || first == "-h" || first == "--version") {
    if (argc == 2) {
      command.kind = first == "--version" ? CommandKind::Version : CommandKind::Help;
      return true;
    }
    problem = "unexpected argument " + quoted(argv[2]) + " after " + std::string(first);
  } else if (const KnownOption* const known = findOption(first.substr(0, first.find('=')));
             known != nullptr && known->option != Option::Help) {
    problem = "option " + quoted(first) + " belongs to the extract command: gridsifter extract " + std::string(first) + " ...";
  } else if (first.size() > 1 && first[0] == '-') {
    problem = "unknown option " + quoted(first);
  } else {
    problem = "unknown command " + quoted(first) + "; the command is extract";
  }
  error = "gridsifter: " + problem + "\n" + std::string(kTryHelp);
  return false;
}
