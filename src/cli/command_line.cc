/*
 * Turns the program's arguments into a Command, first recording the whole line as shell-quoted
 * words, then dispatching on the first argument, of which only "extract" takes options. Each
 * extract option is one entry of the kOptions table, holding its help text, its default and an
 * apply function that writes into the shared ExtractParse state. Parsing runs in two steps: each
 * argument is first split into option and value, or marked as a mistake, and then the options are
 * applied in order, with --name-field applied before the rest, up to the first mistake in the
 * line. The same table also drives the --help listing, so the parser and the help read from the
 * same entries.
 */
#include "cli/command_line.h"
#include "grid/data_file_layout.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "netcdf/netcdf_module.h"

#include "cli/file_stems.h"
#include "cli/polygon_regions.h"
#include "cli/region_fields.h"
#include "cli/regions_file.h"
#include "text/ascii.h"
#include "writers/run_tables.h"

namespace {

constexpr std::string_view kTryHelp = "Try 'gridsifter --help' for usage.\n";
constexpr std::string_view kTryExtractHelp = "Try 'gridsifter extract --help' for usage.\n";

// Characters that a POSIX shell takes literally in any word.
bool isShellSafe(char c) {
  // Plain ASCII ranges rather than locale-dependent classification, so any byte above 127 counts
  // as unsafe and gets quoted.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
}

// An argument as a POSIX shell would have to be given it: as it is when that is safe, else in single
// quotes, a quote inside becoming '\''. The command's own word is quoted when it holds '=', which
// would make it an assignment.
std::string shellWord(std::string_view argument, bool commandWord) {
  // An empty argument is never safe, so it becomes '' and still stands as a word of its own.
  bool safe = !argument.empty();
  // For the command word, a=b is unsafe and becomes 'a=b'; as a later argument it stays a=b.
  for (char c : argument) safe = safe && isShellSafe(c) && !(commandWord && c == '=');
  if (safe) return std::string(argument);
  std::string word = "'";
  for (char c : argument) {
    // A single-quoted word cannot hold a quote, so the quoting is closed, an escaped quote added
    // and the quoting reopened: it's becomes 'it'\''s'.
    if (c == '\'') {
      word += "'\\''";
    } else {
      word += c;
    }
  }
  return word + "'";
}

// Parsing state of `gridsifter extract`: the options so far, the names taken, and what has been given
// once already (those options may not be repeated: a second --years is more likely a mistake than
// a wish to override the first).
struct ExtractParse;

// One option of extract: how it is written, what it does in --help, and what it does to the options.
// The help line's "{}" is replaced by the option's default, read from options left as the parser
// starts them, so the help cannot tell another default than the one a run gets.
struct KnownOption {
  std::string_view name;
  std::string_view valueName;  // empty for an option that takes no value
  bool regionOption;           // listed under the regions in --help
  // When false, applyOption refuses a second occurrence, tracked in ExtractParse::given at this
  // entry's index in kOptions.
  bool repeatable;
  bool problemsNameTheirPlace;  // its problems say themselves where they are (a regions file's line)
  std::string_view help;        // lines after the first are indented under it
  std::string (*defaultText)(const ExtractOptions& defaults);  // null: no default to tell
  // Applies the option's value; false with `problem` saying what is wrong, without the option's name.
  bool (*apply)(std::string_view value, ExtractParse& parse, std::string& problem);
};

// options refers to the Command's own options, so each apply function writes straight into the
// result; given holds one flag per entry of kOptions.
struct ExtractParse {
  ExtractOptions& options;
  RegionNames names;
  // Rewritten by applyOption before each apply, so it always names the option being applied.
  std::string where;  // the option and its value as given, for regions' origins and names
  std::vector<bool> given;
  bool help = false;
};

bool readYear(std::string_view text, int32_t& year) {
  // Digits only and at most 9 of them, so from_chars cannot overflow int32 and its result needs no
  // check; signs and empty text are refused.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  std::from_chars(text.data(), text.data() + text.size(), year);
  return true;
}

// What an option's problem is: false with `problem` set to `text`.
bool refuse(std::string& problem, std::string text) {
  problem = std::move(text);
  return false;
}

// --years FIRST-LAST or YEAR.
bool applyYears(std::string_view value, ExtractParse& parse, std::string& problem) {
  ExtractOptions& options = parse.options;
  const size_t dash = value.find('-');
  int32_t first = 0, last = 0;
  // Without a dash the same text is read into both years, so 1950 gives 1950-1950; with one,
  // 1950-1980 splits at it, while -1950 fails on the empty first part and 1950-1980-2000 fails
  // because its second part holds a dash.
  const bool read = dash == std::string_view::npos
                        ? readYear(value, first) && readYear(value, last)
                        : readYear(value.substr(0, dash), first) && readYear(value.substr(dash + 1), last);
  if (!read) return refuse(problem, "expected FIRST-LAST or YEAR, e.g. 1950-1980 or 1950");
  // Equal years are accepted: a span of one year.
  if (first > last) {
    return refuse(problem, "the first year " + std::to_string(first) + " is after the last " + std::to_string(last));
  }
  // Whether the data file holds them is known once it is opened.
  options.yrmin = first;
  options.yrmax = last;
  options.yearsGiven = std::string(value);
  return true;
}

bool applyFormats(std::string_view value, ExtractParse& parse, std::string& problem) {
  // An empty value is refused here; an empty item inside the list (a,,b) only gets its message
  // after findFormat turns it down.
  if (value.empty()) return refuse(problem, "the list is empty; choose from " + formatNames());
  FormatSet chosen{};
  size_t start = 0;
  while (true) {
    const size_t comma = value.find(',', start);
    const std::string_view item =
        value.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    const std::optional<size_t> format = findFormat(item);
    if (!format) {
      if (item.empty()) return refuse(problem, "the list has an empty entry; choose from " + formatNames());
      return refuse(problem, "unknown format " + quoted(item) + "; choose from " + formatNames());
    }
    // A format named twice just sets the same flag again.
    chosen[*format] = true;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  // The combination is checked as a whole; a non-empty text from tablesWithoutRows is the problem.
  if (problem = tablesWithoutRows(chosen); !problem.empty()) return false;
  // The chosen set replaces the default one entirely, so the defaults apply only when --format is
  // absent.
  parse.options.formats = chosen;
  return true;
}

// --box NAME=NORTH,SOUTH,EAST,WEST or --point NAME=LAT,LON.
bool applyRegion(std::string_view value, RegionKind kind, ExtractParse& parse, std::string& problem) {
  const bool point = kind == RegionKind::Point;
  const std::string_view shape =
      point ? "NAME=LAT,LON, e.g. zurich=47.37,8.54" : "NAME=NORTH,SOUTH,EAST,WEST, e.g. alps=48,43.5,16,5";
  // The name ends at the first '=', so with --box=alps=48,43.5,16,5 the name is alps.
  const size_t equals = value.find('=');
  if (equals == std::string_view::npos) return refuse(problem, "expected " + std::string(shape));
  Region region;
  region.kind = kind;
  region.origin = point ? "--point" : "--box";
  region.name = std::string(value.substr(0, equals));
  if (!checkRegionName(region.name, problem)) return false;

  std::string_view texts[4];
  const size_t expected = point ? 2 : 4;
  size_t count = 0;
  std::string_view rest = value.substr(equals + 1);
  // Every comma-separated item is counted, but only the first `expected` are stored, so texts
  // never overflows and a wrong count is reported as it is: alps=48,43.5,16 gives "expected 4
  // numbers after the name, not 3".
  while (true) {
    const size_t comma = rest.find(',');
    if (count < expected) texts[count] = trimmed(rest.substr(0, comma));
    ++count;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (count != expected) {
    return refuse(problem, "expected " + std::to_string(expected) + " numbers after the name, not " +
                               std::to_string(count) + " (" + std::string(shape) + ")");
  }
  static const char* const kBoxLabels[] = {"NORTH", "SOUTH", "EAST", "WEST"};
  static const char* const kPointLabels[] = {"LAT", "LON"};
  int badField = 0;
  // The name is claimed only once its numbers have been read, so a region with bad bounds does not
  // take its name; parse.where is given as the name's origin.
  if (!(point ? readPointCoordinates(texts, kPointLabels, region, badField, problem)
              : readBoxBounds(texts, kBoxLabels, region, badField, problem)) ||
      !claimRegionName(parse.names, region.name, parse.where, problem)) {
    return false;
  }
  parse.options.regions.push_back(std::move(region));
  return true;
}

bool nameOfFile(std::string_view value, std::string& target, std::string_view what, std::string& problem) {
  if (value.empty()) return refuse(problem, "the " + std::string(what) + " name is empty");
  target = std::string(value);
  return true;
}

std::string formatsDefault(const ExtractOptions& o) {
  std::string names;
  for (size_t i = 0; i < kOutputFormats.size(); ++i) {
    // Names of the formats set in the given options, comma-joined in the order of kOutputFormats.
    if (o.formats[i]) names.append(names.empty() ? "" : ",").append(kOutputFormats[i].name);
  }
  return names;
}

// The order matters: findOption maps -h to the last entry, which must be --help;
// ExtractParse::given is indexed by position; and the help lists options in this order.
const KnownOption kOptions[] = {
    {"--box", "NAME=NORTH,SOUTH,EAST,WEST", true, true, false,
     "the cells whose centres lie in the box, its edges included; WEST > EAST crosses the 180-degree line", nullptr,
     [](std::string_view v, ExtractParse& p, std::string& problem) {
       return applyRegion(v, RegionKind::Box, p, problem);
     }},
    {"--point", "NAME=LAT,LON", true, true, false,
     "the cell that holds the point or, if that is sea, the nearest land cell {reach} (one degree of arc)", nullptr,
     [](std::string_view v, ExtractParse& p, std::string& problem) {
       return applyRegion(v, RegionKind::Point, p, problem);
     }},
    {"--regions", "FILE", true, true, true,
     "a CSV file of boxes (columns name,north,south,east,west) or of points (name,lat,lon), named in its "
     "header in any order; other columns and '#' lines are skipped",
     nullptr,
     [](std::string_view v, ExtractParse& p, std::string& problem) {
       // This option's problems name their own place, so the empty-name message adds p.where
       // itself.
       if (v.empty()) return refuse(problem, p.where + ": the file name is empty");
       const bool read = readRegionsFile(std::string(v), p.options.regions, p.names, problem);
       // The file is recorded even when reading it failed.
       p.options.regionsFiles.emplace_back(v);
       return read;
     }},
    {"--polygons", "FILE", true, true, false,
     "GeoJSON Polygon and MultiPolygon features: every cell they overlap, by share", nullptr,
     [](std::string_view v, ExtractParse& p, std::string& problem) {
       if (v.empty()) return refuse(problem, "the file name is empty");
       // Uses nameField as it stands when this is applied, which is why parseExtract applies
       // --name-field before everything else.
       return readPolygonsFile(std::string(v), p.options.nameField, p.where, p.options.regions, p.names, problem);
     }},
    {"--name-field", "FIELD", true, false, false, "the feature property that names them (default: {})",
     [](const ExtractOptions& o) { return o.nameField; },
     [](std::string_view v, ExtractParse& p, std::string& problem) {
       if (v.empty()) return refuse(problem, "the property name is empty");
       p.options.nameField = std::string(v);
       return true;
     }},
    {"--ar6", "LIST", true, true, false, "the IPCC AR6 land regions named (e.g. NEU,MED) or all", nullptr,
     [](std::string_view v, ExtractParse& p, std::string& problem) {
       return addAr6Regions(v, p.where, p.options.regions, p.names, problem);
     }},
    {"--data", "FILE", false, false, false,
     "the text data file or a netCDF file (default: {} here, else beside the program)",
     [](const ExtractOptions&) { return std::string(kDefaultDataFileName); },
     [](std::string_view v, ExtractParse& p, std::string& problem) {
       return nameOfFile(v, p.options.dataFile, "file", problem);
     }},
    {"--var", "NAME", false, false, false,
     "a netCDF file's variable (default: the one on time, latitude and longitude)", nullptr,
     [](std::string_view v, ExtractParse& p, std::string& problem) {
       return nameOfFile(v, p.options.variable, "variable", problem);
     }},
    {"--missing", "VALUE", false, false, false,
     "a netCDF file's value that marks a missing month where its attributes declare none (e.g. 1e30)", nullptr,
     [](std::string_view v, ExtractParse& p, std::string& problem) {
       // A copy, because strtod needs a null-terminated string; the whole text must be consumed
       // and infinities and NaN are refused, so 1e30x and nan both fail.
       const std::string text(v);
       char* end = nullptr;
       const double value = std::strtod(text.c_str(), &end);
       if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value)) {
         return refuse(problem, "expected a number as the file stores it, e.g. 1e30 or -9999");
       }
       p.options.missing = value;
       return true;
     }},
    {"--years", "FIRST-LAST", false, false, false, "the span, or one YEAR (default: every year of the data file)",
     nullptr, applyYears},
    {"--out", "DIR", false, false, false, "the folder for the files, made if missing (default: the current folder)",
     nullptr,
     [](std::string_view v, ExtractParse& p, std::string& problem) {
       return nameOfFile(v, p.options.outDir, "folder", problem);
     }},
    {"--format", "LIST", false, false, false, "comma-separated, of {formats} (default: {})", formatsDefault,
     applyFormats},
    {"--nc-deflate", "LEVEL", false, false, false, "compression of NAME.nc, 0 (none) to 9 (default: {})",
     [](const ExtractOptions& o) { return std::to_string(o.ncDeflate); },
     [](std::string_view v, ExtractParse& p, std::string& problem) {
       // Exactly one digit: 10 and an empty value are both refused.
       if (v.size() != 1 || v[0] < '0' || v[0] > '9') return refuse(problem, "expected a level from 0 (none) to 9");
       p.options.ncDeflate = v[0] - '0';
       return true;
     }},
    {"--dry-run", "", false, true, false, "show each region's cells and read no values", nullptr,
     [](std::string_view, ExtractParse& p, std::string&) {
       p.options.dryRun = true;
       return true;
     }},
    {"--quiet", "", false, true, false, "no progress line on standard error (warnings still show)", nullptr,
     [](std::string_view, ExtractParse& p, std::string&) {
       p.options.quiet = true;
       return true;
     }},
    {"--help", "", false, true, false, "show this help", nullptr,
     [](std::string_view, ExtractParse& p, std::string&) {
       p.help = true;
       return true;
     }},
};

const KnownOption* findOption(std::string_view name) {
  for (const KnownOption& known : kOptions) {
    if (known.name == name) return &known;
  }
  // An alias taken to be the last entry of kOptions, which is --help.
  if (name == "-h") return &kOptions[std::size(kOptions) - 1];
  return nullptr;
}

// Applies one option and its value; false with `problem` the whole line to show.
bool applyOption(const KnownOption& known, std::string_view value, ExtractParse& parse, std::string& problem) {
  // The entry's position in kOptions, the same index as in parse.given.
  const size_t index = static_cast<size_t>(&known - kOptions);
  if (!known.repeatable && parse.given[index]) {
    return refuse(problem, "option " + std::string(known.name) + " is given more than once");
  }
  parse.given[index] = true;
  // Set before apply, so region origins and problem messages quote this occurrence of the option.
  parse.where = std::string(known.name) + " " + quoted(value);
  if (known.apply(value, parse, problem)) return true;
  if (!known.problemsNameTheirPlace) problem = parse.where + ": " + problem;
  return false;
}

// An option as it stands on the line: the option and its value, or what is wrong with how it is
// written.
struct GivenOption {
  const KnownOption* known = nullptr;
  std::string_view value;
  std::string mistake;
};

bool parseExtract(int argc, const char* const* argv, Command& command, std::string& error) {
  ExtractParse parse{command.options, {}, {}, std::vector<bool>(std::size(kOptions), false)};
  std::vector<GivenOption> line;
  bool help = false;
  // argv[0] is the program and argv[1] is "extract", so options start at 2.
  for (int i = 2; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const size_t equals = argument.find('=');
    const bool longForm = argument.substr(0, 2) == "--";
    // Only long options split at '=': --box=alps=48,43.5,16,5 has the name --box, while -h=x is
    // looked up whole and becomes an unknown option.
    const std::string_view name = longForm ? argument.substr(0, equals) : argument;
    // A lone "-" is not looked up, so it is reported as an unexpected argument.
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
      // Help is noted even if other arguments are wrong, and it is answered before any problem is
      // reported.
      help = help || known->name == "--help";
    } else if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < argc) {
      // The next argument is taken whatever it is: --out --quiet names a folder called --quiet.
      value = argv[++i];
    } else {
      mistake = "option " + std::string(known->name) + " needs a value: " + std::string(known->name) + " " +
                std::string(known->valueName);
    }
    line.push_back({known, value, std::move(mistake)});
  }
  // The first mistake in the line's order; the line is still looked through for --help. The
  // property that names the features counts for every --polygons file, wherever it stands, so it
  // is applied first.
  std::string problem;
  // line.size() means no problem has been found yet.
  size_t problemAt = line.size();
  // Only the earliest mistake by position is kept, so a --name-field failure from the first pass
  // still competes by where it stands in the line.
  auto note = [&](size_t k, std::string mistake) {
    if (!mistake.empty() && k < problemAt) {
      problemAt = k;
      problem = std::move(mistake);
    }
  };
  auto appliedFirst = [](const GivenOption& given) {
    return given.known != nullptr && given.known->name == "--name-field";
  };
  const auto apply = [&](size_t k) {
    std::string mistake;
    if (!applyOption(*line[k].known, line[k].value, parse, mistake)) note(k, std::move(mistake));
  };
  // First pass: --name-field alone, so every --polygons file sees it wherever it stands; a second
  // --name-field is refused here as a repeat.
  for (size_t k = 0; k < line.size(); ++k) {
    if (line[k].mistake.empty() && appliedFirst(line[k])) apply(k);
  }
  // Second pass, in the line's order, stops at the first mistake, so options after it (a regions
  // file, say) are never applied.
  for (size_t k = 0; k < line.size() && k < problemAt; ++k) {
    note(k, line[k].mistake);
    if (line[k].mistake.empty() && !appliedFirst(line[k])) apply(k);
  }
  // Checked before the problem, so extract --bogus --help still shows the help.
  if (help) {
    command.kind = CommandKind::ExtractHelp;
    return true;
  }
  // The missing-region message only shows when there is no other problem.
  if (problem.empty() && command.options.regions.empty()) {
    problem = "no region given: use --box, --point, --regions, --polygons or --ar6";
  }
  if (!problem.empty()) {
    error = "gridsifter extract: " + problem + "\n" + std::string(kTryExtractHelp);
    return false;
  }
  // File stems are assigned only once every region is known.
  assignFileStems(command.options.regions);
  command.kind = CommandKind::Extract;
  return true;
}

}  // namespace

bool parseCommandLine(int argc, const char* const* argv, Command& command, std::string& error) {
  // Both outputs are reset, so nothing from an earlier call survives.
  command = Command{};
  error.clear();
  for (int i = 0; i < argc; ++i) {
    if (i > 0) command.options.commandLine += ' ';
    command.options.commandLine += shellWord(argv[i], i == 0);
  }
  // The command line is recorded even here; kind keeps the default of a fresh Command.
  if (argc <= 1) return true;  // the interactive program

  const std::string_view first = argv[1];
  std::string problem;
  if (first == "extract") return parseExtract(argc, argv, command, error);
  // These are accepted only alone: gridsifter --help extract is refused.
  if (first == "--help" || first == "-h" || first == "--version") {
    if (argc == 2) {
      command.kind = first == "--version" ? CommandKind::Version : CommandKind::Help;
      return true;
    }
    problem = "unexpected argument " + quoted(argv[2]) + " after " + std::string(first);
  } else if (const KnownOption* const known = findOption(first.substr(0, first.find('=')));
             known != nullptr && known->name != "--help") {
    problem = "option " + quoted(first) + " belongs to the extract command: gridsifter extract " + std::string(first) +
              " ...";
  } else if (first.size() > 1 && first[0] == '-') {
    problem = "unknown option " + quoted(first);
  } else {
    problem = "unknown command " + quoted(first) + "; the command is extract";
  }
  error = "gridsifter: " + problem + "\n" + std::string(kTryHelp);
  return false;
}

std::string extractOptionLines(bool regionOptions) {
  const ExtractOptions defaults;
  constexpr size_t kHelpColumn = 22;  // where the help of every option starts
  constexpr size_t kWidth = 98;       // lines are broken between words before this column
  std::string lines;
  for (const KnownOption& known : kOptions) {
    if (known.regionOption != regionOptions) continue;
    std::string line = "  " + std::string(known.name);
    if (known.name == "--help") line += ", -h";
    if (!known.valueName.empty()) line.append(1, ' ').append(known.valueName);
    // Pads to the help column, or two spaces when the name is too long: "  --out DIR" is 11
    // characters and gets 11 spaces, the --box line with its 34 gets 2.
    line.append(line.size() + 2 <= kHelpColumn ? kHelpColumn - line.size() : 2, ' ');
    std::string help(known.help);
    // Only the first occurrence of each placeholder is replaced.
    if (const size_t at = help.find("{formats}"); at != std::string::npos) help.replace(at, 9, formatNames());
    if (const size_t at = help.find("{reach}"); at != std::string::npos) help.replace(at, 7, kPointReachText);
    if (const size_t at = help.find("{}"); at != std::string::npos && known.defaultText != nullptr) {
      help.replace(at, 2, known.defaultText(defaults));
    }
    bool first = true;
    // Words are split at single spaces; before a word that would pass kWidth the line is ended and
    // the next one indented to kHelpColumn, and a word longer than the width still stands on a
    // line alone.
    for (size_t start = 0; start < help.size();) {
      const size_t end = std::min(help.find(' ', start), help.size());
      const std::string_view word = std::string_view(help).substr(start, end - start);
      if (!first && line.size() + 1 + word.size() > kWidth) {
        lines += line + "\n";
        line = std::string(kHelpColumn, ' ');
        first = true;
      }
      line += first ? "" : " ";
      line += word;
      first = false;
      // The last word sets start past help.size(), ending the loop.
      start = end + 1;
    }
    lines += line + "\n";
  }
  return lines;
}
