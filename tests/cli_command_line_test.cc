// The command line: the three forms, extract's options and defaults, and every kind of mistake.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "grid/data_file_layout.h"
#include "support/file_contents.h"
#include "support/temp_path.h"

namespace {

// Holds one parse's result: whether it was accepted, the command, and the error message.
struct Parsed {
  bool ok = false;
  Command command;
  std::string error;
};

// Puts a program name first, as a shell would. The c_str pointers stay valid because `args`
// outlives the call. argv ends with a null pointer, which the count leaves out.
Parsed parse(std::vector<std::string> args) {
  args.insert(args.begin(), "gridsifter");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  Parsed p;
  p.ok = parseCommandLine(static_cast<int>(args.size()), argv.data(), p.command, p.error);
  return p;
}

TEST(CommandLine, FormsOtherThanExtract) {
  EXPECT_EQ(CommandKind::Interactive, parse({}).command.kind);
  // Stands for argc 0, where argv holds only its terminating null pointer.
  const char* const nothing[] = {nullptr};
  Command command;
  std::string error;
  EXPECT_TRUE(parseCommandLine(0, nothing, command, error));  // started without even a program name
  EXPECT_EQ(CommandKind::Interactive, command.kind);
  EXPECT_EQ(CommandKind::Help, parse({"--help"}).command.kind);
  EXPECT_EQ(CommandKind::Help, parse({"-h"}).command.kind);
  EXPECT_EQ(CommandKind::Version, parse({"--version"}).command.kind);
  // Compared as the exact text, line feed included.
  EXPECT_EQ("gridsifter 1.1.0\n", versionText());
  // Help wins over every other mistake on an extract line, wherever it stands.
  for (const auto& args : std::vector<std::vector<std::string>>{{"extract", "--help"},
                                                                {"extract", "-h"},
                                                                {"extract", "--box", "bad", "--nonsense", "-h"},
                                                                {"extract", "--years", "1", "--help", "stray"}}) {
    // Each line has mistakes besides the help request, and the parse must still succeed as extract
    // help.
    const Parsed p = parse(args);
    EXPECT_TRUE(p.ok) << p.error;
    EXPECT_EQ(CommandKind::ExtractHelp, p.command.kind) << args.back();
  }
  // ...but a --help that is the value of another option is that value.
  const Parsed asValue = parse({"extract", "--out", "--help", "--point", "p=1,2"});
  EXPECT_EQ(CommandKind::Extract, asValue.command.kind) << asValue.error;
  EXPECT_EQ("--help", asValue.command.options.outDir);
}

// Covers the smallest extract line, a single box, and checks the default of each option.
TEST(CommandLine, ExtractDefaults) {
  const Parsed p = parse({"extract", "--box", "alps=48,43.5,16,5"});
  ASSERT_TRUE(p.ok) << p.error;
  const ExtractOptions& o = p.command.options;
  EXPECT_EQ(CommandKind::Extract, p.command.kind);
  // Stays empty, because the default data file is looked for at run time instead of being named
  // here.
  EXPECT_EQ("", o.dataFile);
  // Every year of the data file: which those are is known once the file is opened.
  EXPECT_EQ(0, o.yrmin);
  EXPECT_EQ(0, o.yrmax);
  EXPECT_EQ("", o.yearsGiven);
  EXPECT_EQ(".", o.outDir);
  // Formats 0 to 2 are tsf, xy and csv, which are on by default; 3 to 5, nc, svg and mean, are
  // off.
  EXPECT_TRUE(o.formats[0] && o.formats[1] && o.formats[2]);
  EXPECT_FALSE(o.formats[3] || o.formats[4] || o.formats[5] || o.dryRun || o.quiet);
  EXPECT_EQ(0, o.ncDeflate);
  ASSERT_EQ(1u, o.regions.size());
  EXPECT_EQ("alps", o.regions[0].name);
  EXPECT_EQ(RegionKind::Box, o.regions[0].kind);
  // The box's numbers come in the order north, south, east, west.
  EXPECT_EQ(48.0f, o.regions[0].box.latMax);
  EXPECT_EQ(43.5f, o.regions[0].box.latMin);
  EXPECT_EQ(16.0f, o.regions[0].box.lonMax);
  EXPECT_EQ(5.0f, o.regions[0].box.lonMin);
  EXPECT_EQ("--box", o.regions[0].origin);
}

// Every default the help tells is the one a run gets: given as the option's value, it changes nothing.
TEST(CommandLine, HelpTellsTheDefaultsARunGets) {
  // The defaults of a minimal line, against which each told default is compared.
  const ExtractOptions defaults = parse({"extract", "--box", "a=1,0,1,0"}).command.options;
  struct Case {
    std::string option;
    std::string told;  // what the help must say after "default: ", for a default that is not a value
    bool (*same)(const ExtractOptions& given, const ExtractOptions& defaults);
  };
  // A case without a comparer names a default that is not a value, and its text is checked word
  // for word. A case with a comparer gets the told text fed back as the option's value, which must
  // change nothing.
  const std::vector<Case> cases = {
      {"--years", "every year of the data file", nullptr},
      {"--var", "the one on time, latitude and longitude", nullptr},
      {"--format", "", [](const ExtractOptions& g, const ExtractOptions& d) { return g.formats == d.formats; }},
      {"--nc-deflate", "", [](const ExtractOptions& g, const ExtractOptions& d) { return g.ncDeflate == d.ncDeflate; }},
      {"--name-field", "", [](const ExtractOptions& g, const ExtractOptions& d) { return g.nameField == d.nameField; }},
      {"--out", "the current folder", nullptr},
      {"--data", std::string(kDefaultDataFileName) + " here, else beside the program", nullptr},
  };
  // The help's option lines joined, so that a default wrapped onto the next line reads whole.
  std::string help = extractUsageText();
  // The help wraps an option line with a line feed and 22 spaces. Replacing those 23 characters
  // with one space puts each default on a single line. The next search starts at the replaced
  // spot, which is now a space.
  for (size_t at = help.find("\n                      "); at != std::string::npos;
       at = help.find("\n                      ", at)) {
    help.replace(at, 23, " ");
  }
  // If the help shows more defaults than `cases` covers, a default was added without a check here.
  size_t defaultsShown = 0;
  for (size_t at = help.find("(default: "); at != std::string::npos; at = help.find("(default: ", at + 1))
    ++defaultsShown;
  EXPECT_EQ(defaultsShown, cases.size()) << "a default the table below does not check:\n" << help;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    // Finds the option's own line by its two-space indent, so that a mention of the option
    // elsewhere does not match.
    const size_t line = help.find("\n  " + c.option + " ");
    ASSERT_NE(line, std::string::npos);
    const std::string text = help.substr(line, help.find('\n', line + 1) - line);
    const size_t start = text.find("(default: ");
    ASSERT_NE(start, std::string::npos) << text;
    // Takes the text between "(default: " (10 characters) and the ')'. For --format, that gives
    // "tsf,xy,csv".
    const std::string told = text.substr(start + 10, text.find(')', start) - start - 10);
    if (c.same == nullptr) {
      EXPECT_EQ(told, c.told);
      continue;
    }
    // Feeds the told default back as the option's value; the parse must accept it and give the
    // same options.
    const Parsed given = parse({"extract", "--box", "a=1,0,1,0", c.option, told});
    ASSERT_TRUE(given.ok) << given.error;
    EXPECT_TRUE(c.same(given.command.options, defaults));
  }
  EXPECT_EQ("", defaults.dataFile);  // the default file is looked for, not named
  EXPECT_EQ(".", defaults.outDir);
}

TEST(CommandLine, EveryOptionInBothSpellings) {
  const std::string file = tempPath("pts.csv");
  writeFile(file, "name,lat,lon\nzurich,47.37,8.54\nquito,-0.22,-78.51\n");
  // Mixes the --opt=value and --opt value spellings, and gives "CSV" in capitals.
  const Parsed p = parse({"extract", "--data=/d/scpdsi.dat", "--years", "1950", "--box=fiji=-15,-20,-178,177.1",
                          "--regions", file, "--point", "green.wich=51.477928,-0.001545", "--out=res", "--format",
                          "CSV,nc,svg,mean", "--nc-deflate=0", "--dry-run", "--quiet"});
  ASSERT_TRUE(p.ok) << p.error;
  const ExtractOptions& o = p.command.options;
  EXPECT_EQ("/d/scpdsi.dat", o.dataFile);
  EXPECT_EQ(1950, o.yrmin);
  EXPECT_EQ(1950, o.yrmax);
  EXPECT_EQ("res", o.outDir);
  // An explicit --format replaces the defaults, so tsf and xy are off.
  EXPECT_FALSE(o.formats[0] || o.formats[1]);
  EXPECT_TRUE(o.formats[2] && o.formats[3] && o.formats[4] && o.formats[5] && o.dryRun && o.quiet);
  EXPECT_EQ(0, o.ncDeflate);
  // In the order given, the file's regions where the file stands.
  ASSERT_EQ(4u, o.regions.size());
  EXPECT_EQ("fiji", o.regions[0].name);
  EXPECT_EQ(177.1, o.regions[0].box.lonMin);  // double precision, as written
  // Fiji's box crosses the 180-degree meridian, so its east edge is west of its west edge.
  EXPECT_EQ(-178.0f, o.regions[0].box.lonMax);
  EXPECT_EQ("zurich", o.regions[1].name);
  EXPECT_EQ(RegionKind::Point, o.regions[1].kind);
  EXPECT_EQ(file + ":2", o.regions[1].origin);
  EXPECT_EQ("quito", o.regions[2].name);
  EXPECT_EQ(-0.22, o.regions[2].pointLat);
  EXPECT_EQ(file + ":3", o.regions[2].origin);
  EXPECT_EQ("green.wich", o.regions[3].name);
  EXPECT_EQ(51.477928, o.regions[3].pointLat);  // double precision
  EXPECT_EQ(-0.001545, o.regions[3].pointLon);
  EXPECT_EQ("--point", o.regions[3].origin);

  // A single year sets both limits. The coordinates ±90 and ±180 are at the edge of the range and
  // still accepted.
  const Parsed years = parse({"extract", "--years=1901-2016", "--point", "p=90,-180", "--box", "b=-90,-90,180,180"});
  ASSERT_TRUE(years.ok) << years.error;  // the limits themselves are in range
  EXPECT_EQ(2016, years.command.options.yrmax);
  std::remove(file.c_str());
}

// Polygon regions keep their place among the other regions. A --name-field given after --polygons
// still names the polygons.
TEST(CommandLine, PolygonRegionsInTheirPlaceNamedByTheFieldWhereverItStands) {
  const std::string file = tempPath("shapes.geojson");
  writeFile(file, R"({"type": "FeatureCollection", "features": [
    {"type": "Feature", "properties": {"id": "a1", "name": "x"},
     "geometry": {"type": "Polygon", "coordinates": [[[0, 0], [1, 0], [1, 1], [0, 0]]]}},
    {"type": "Feature", "properties": {"id": "b2"}, "geometry": {"type": "MultiPolygon", "coordinates": [
      [[[170, 0], [180, 0], [180, 1], [170, 0]]], [[[-180, 0], [-179, 0], [-180, 1], [-180, 0]]]]}}]})");
  // The box is first, the file's two features come next, then the two AR6 regions.
  const Parsed p =
      parse({"extract", "--box", "x=1,0,1,0", "--polygons", file, "--ar6", "med, Rar", "--name-field", "id"});
  ASSERT_TRUE(p.ok) << p.error;
  const std::vector<Region>& r = p.command.options.regions;
  ASSERT_EQ(5u, r.size());
  // The AR6 acronyms come out in capitals, whatever case was typed and whatever the spaces in the
  // list.
  const char* const names[] = {"x", "a1", "b2", "MED", "RAR"};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(names[i], r[i].name);
  EXPECT_EQ(RegionKind::Polygon, r[1].kind);
  // Features are numbered from 1 in the origin.
  EXPECT_EQ(file + " feature 1", r[1].origin);
  EXPECT_EQ(file, r[2].source.file);
  EXPECT_EQ(2, r[2].source.feature);
  EXPECT_EQ("id", r[2].source.nameField);
  // The MultiPolygon keeps its two polygons as two pieces.
  EXPECT_EQ(2u, r[2].shape.pieces.size());
  EXPECT_EQ("", r[3].source.file);
  EXPECT_EQ("Mediterranean", r[3].source.fullName);
  EXPECT_EQ(2u, r[4].shape.pieces.size());  // one region on both sides of the meridian
  // "ALL" takes every AR6 region, 46 of them.
  EXPECT_EQ(46u, parse({"extract", "--ar6", "ALL"}).command.options.regions.size());
  std::remove(file.c_str());
}

// Words of plain characters are left unquoted. Anything else is put in single quotes, with a quote
// written as '\''. An empty word becomes ''. A line break stays inside its quotes.
TEST(CommandLine, CommandLineQuotedForTheShell) {
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{"extract", "--box", "a=1,0,1,0"}, "gridsifter extract --box a=1,0,1,0"},
      {{"extract", "--out", "my results", "--box=a=1,0,1,0"}, "gridsifter extract --out 'my results' --box=a=1,0,1,0"},
      {{"extract", "--data", "it's", "--out", ""}, "gridsifter extract --data 'it'\\''s' --out ''"},
      {{"extract", "--data", "$HOME/*.dat;rm", "~x", "#c", "a\nb"},
       "gridsifter extract --data '$HOME/*.dat;rm' '~x' '#c' 'a\nb'"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, parse(c.args).command.options.commandLine);
  // The program's own word keeps its path; with '=' in it a shell would take it as an assignment.
  const char* const argv[] = {"./a=b/gridsifter", "--version", nullptr};
  Command command;
  std::string error;
  // The result is not checked; only the quoted command line is.
  parseCommandLine(2, argv, command, error);
  EXPECT_EQ("'./a=b/gridsifter' --version", command.options.commandLine);
}

// Each case must be rejected, with a message that holds every fragment listed.
TEST(CommandLine, MistakesNameWhatIsWrongAndWhatIsAccepted) {
  const std::string names = tempPath("names.csv");
  writeFile(names, "name,north,south,east,west\nalps,48,43.5,16,5\n");
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> fragments;  // all of them in the message
  };
  // Mistakes on an extract line point to extract's help; all other mistakes point to the general
  // help.
  const std::string top = "Try 'gridsifter --help' for usage.";
  const std::string ext = "Try 'gridsifter extract --help' for usage.";
  // Where a case lists a message, it is the first mistake in the line's order, not the most
  // serious one. The last case shows this.
  const std::vector<Case> cases = {
      // The forms.
      {{"extrakt"}, {"gridsifter: unknown command 'extrakt'", "extract", top}},
      {{"--verbose"}, {"unknown option '--verbose'", top}},
      {{"--box", "a=1,0,1,0"}, {"'--box' belongs to the extract command", top}},
      {{"--help=all"}, {"unknown option '--help=all'", top}},
      {{"--version", "x"}, {"unexpected argument 'x' after --version", top}},
      {{"-h", "extract"}, {"unexpected argument 'extract' after -h", top}},
      // Options and arguments.
      {{"extract"}, {"gridsifter extract: no region given: use --box, --point, --regions, --polygons or --ar6", ext}},
      {{"extract", "--box", "a=1,0,1,0", "--bogus"}, {"unknown option '--bogus'", ext}},
      {{"extract", "--box", "a=1,0,1,0", "--bogus=3"}, {"unknown option '--bogus'", ext}},
      {{"extract", "-q", "--box", "a=1,0,1,0"}, {"unknown option '-q'"}},
      {{"extract", "--box", "a=1,0,1,0", "alps"}, {"unexpected argument 'alps'"}},
      {{"extract", "--box", "a=1,0,1,0", "-"}, {"unexpected argument '-'"}},
      {{"extract", "--box"}, {"option --box needs a value: --box NAME=NORTH,SOUTH,EAST,WEST", ext}},
      {{"extract", "--box", "a=1,0,1,0", "--quiet=yes"}, {"option --quiet takes no value, not 'yes'"}},
      {{"extract", "--box", "a=1,0,1,0", "--out", "x", "--out", "y"}, {"option --out is given more than once"}},
      {{"extract", "--box", "a=1,0,1,0", "--data="}, {"--data '': the file name is empty"}},
      {{"extract", "--box", "a=1,0,1,0", "--out="}, {"--out '': the folder name is empty"}},
      // Years.
      {{"extract", "--box", "a=1,0,1,0", "--years", "2000-1990"}, {"the first year 2000 is after the last 1990"}},
      {{"extract", "--box", "a=1,0,1,0", "--years", "1950-"}, {"--years '1950-': expected FIRST-LAST or YEAR"}},
      {{"extract", "--box", "a=1,0,1,0", "--years", "1950.5"}, {"expected FIRST-LAST or YEAR"}},
      {{"extract", "--box", "a=1,0,1,0", "--years", "99999999999"}, {"expected FIRST-LAST or YEAR"}},
      // Formats and compression.
      {{"extract", "--box", "a=1,0,1,0", "--format", "tsf,pdf"},
       {"--format 'tsf,pdf': unknown format 'pdf'; choose from tsf, xy, csv, nc, svg, mean"}},
      {{"extract", "--box", "a=1,0,1,0", "--format="}, {"--format '': the list is empty; choose from tsf"}},
      {{"extract", "--box", "a=1,0,1,0", "--format", "tsf,,xy"}, {"an empty entry"}},
      {{"extract", "--box", "a=1,0,1,0", "--format", "tsf,table"},
       {"--format 'tsf,table': table writes the run's tables of the CSV formats chosen; choose one of csv, mean, "
        "stats, cells too"}},
      {{"extract", "--box", "a=1,0,1,0", "--nc-deflate", "10"},
       {"--nc-deflate '10': expected a level from 0 (none) to 9"}},
      {{"extract", "--box", "a=1,0,1,0", "--nc-deflate", "-1"}, {"expected a level from 0"}},
      // Boxes.
      {{"extract", "--box", "alps"}, {"--box 'alps': expected NAME=NORTH,SOUTH,EAST,WEST"}},
      {{"extract", "--box", "alps=48,43.5,16"}, {"expected 4 numbers after the name, not 3"}},
      {{"extract", "--box", "alps=48,43.5,16,5,1"}, {"expected 4 numbers after the name, not 5"}},
      {{"extract", "--box", "alps=95,43.5,16,5"}, {"--box 'alps=95,43.5,16,5': NORTH '95' is not within -90..90"}},
      {{"extract", "--box", "alps=90.000001,43.5,16,5"}, {"NORTH '90.000001' is not within -90..90"}},
      {{"extract", "--box", "alps=48,-91,16,5"}, {"SOUTH '-91' is not within -90..90"}},
      {{"extract", "--box", "alps=48,43.5,350,5"},
       {"EAST '350' is not within -180..180", "for a longitude given as 0..360, subtract 360"}},
      {{"extract", "--box", "alps=48,43.5,16,-181"}, {"WEST '-181' is not within -180..180 (west negative)"}},
      {{"extract", "--box", "alps=40,43.5,16,5"}, {"NORTH '40' is below SOUTH '43.5'"}},
      {{"extract", "--box", "alps=48,4e1,16,5"}, {"SOUTH '4e1' is not a number"}},
      {{"extract", "--box", "alps=48,,16,5"}, {"SOUTH is missing"}},
      {{"extract", "--box", "alps=nan,43.5,16,5"}, {"NORTH 'nan' is not a number"}},
      {{"extract", "--box", "alps=0x10,43.5,16,5"}, {"NORTH '0x10' is not a number"}},
      {{"extract", "--box", "alps=48,43.5,16,+-5"}, {"WEST '+-5' is not a number"}},
      {{"extract", "--box", "alps=48,43.5,16,."}, {"WEST '.' is not a number"}},
      // Points.
      {{"extract", "--point", "p=1"}, {"--point 'p=1': expected 2 numbers after the name, not 1"}},
      {{"extract", "--point", "p=8.54,47.37,1"}, {"expected 2 numbers"}},
      {{"extract", "--point", "p=-90.5,0"}, {"LAT '-90.5' is not within -90..90"}},
      {{"extract", "--point", "p=147.37,8.54"}, {"LAT '147.37' is not within -90..90", "the latitude comes first"}},
      {{"extract", "--point", "p=47.37,359.5"}, {"LON '359.5' is not within -180..180", "subtract 360"}},
      {{"extract", "--point", "p=47.37,400"}, {"LON '400' is not within -180..180"}},
      {{"extract", "--point", "p=47.37,east"}, {"LON 'east' is not a number"}},
      // Names: any text, but text.
      {{"extract", "--box", "=1,0,1,0"}, {"--box '=1,0,1,0': the region has no name"}},
      {{"extract", "--box", "  =1,0,1,0"}, {"the region has no name"}},
      {{"extract", "--box", "a\tb=1,0,1,0"}, {"name 'a\\x09b' holds a control character"}},
      {{"extract", "--box", "a\xc2\x85=1,0,1,0"}, {"holds a control character"}},
      {{"extract", "--box", "z\xfcrich=1,0,1,0"}, {"is not UTF-8 text"}},
      // Polygons.
      {{"extract", "--polygons", ""}, {"--polygons '': the file name is empty"}},
      {{"extract", "--ar6", "all", "--name-field="}, {"--name-field '': the property name is empty"}},
      {{"extract", "--ar6", "all", "--name-field", "a", "--name-field", "b"},
       {"option --name-field is given more than once"}},
      {{"extract", "--ar6", ""}, {"--ar6 '': no AR6 region named; name acronyms separated by commas, or all"}},
      {{"extract", "--ar6", "NEU,,MED"}, {"an empty AR6 region name in the list"}},
      {{"extract", "--ar6", "NEU", "--ar6", "neu"}, {"--ar6 'neu': name 'NEU' is given twice: first at --ar6 'NEU'"}},
      {{"extract", "--ar6", "NEU,ZZZ"},
       {"--ar6 'NEU,ZZZ': unknown AR6 region 'ZZZ'; the regions are GIC, NWN,", "WAN, or all"}},
      // The first mistake in the line's order, the property's name however early it is applied.
      {{"extract", "--years", "19x0", "--ar6", "all", "--name-field="},
       {"--years '19x0'", "expected FIRST-LAST or YEAR"}},
      {{"extract", "--box", std::string(101, 'n') + "=1,0,1,0"}, {"has 101 characters; at most 100 are allowed"}},
      {{"extract", "--box", "\xc3\xa9" + std::string(100, 'n') + "=1,0,1,0"},
       {"name '\xc3\xa9nnnnnnnnnnnnnnnnnnn'... has 101 characters"}},
      {{"extract", "--box", "a=1,0,1,0", "--point", "a=1,0"},
       {"--point 'a=1,0': name 'a' is given twice: first at --box 'a=1,0,1,0'"}},
      {{"extract", "--regions", names, "--box", "alps=1,0,1,0"},
       {"name 'alps' is given twice: first at " + names + ":2"}},
      {{"extract", "--box", "alps=1,0,1,0", "--regions", names},
       {names + ":2:1: name 'alps' is given twice: first at --box 'alps=1,0,1,0'"}},
      {{"extract", "--regions", "/nonexistent/r.csv"},
       {"--regions '/nonexistent/r.csv': cannot read it: No such file or directory", ext}},
      // The first mistake is the one reported.
      {{"extract", "--years", "1950-", "--format", "pdf"}, {"--years '1950-': expected FIRST-LAST or YEAR"}},
  };
  // The same checks are applied to every case.
  for (const Case& c : cases) {
    const Parsed p = parse(c.args);
    std::string line;
    // Rebuilds the line, to show it when a check fails.
    for (const std::string& a : c.args) line += " " + a;
    EXPECT_FALSE(p.ok) << "accepted:" << line;
    for (const std::string& fragment : c.fragments) {
      EXPECT_NE(std::string::npos, p.error.find(fragment)) << "for:" << line << "\nmessage: " << p.error;
    }
    // One line saying what is wrong, one pointing to the help.
    EXPECT_EQ(2, std::count(p.error.begin(), p.error.end(), '\n') - std::count(line.begin(), line.end(), '\n'))
        << p.error;
    // Chooses which help the message must end by pointing to.
    const bool extract = !c.args.empty() && c.args[0] == "extract";
    const std::string& tail = extract ? ext : top;
    // The message must end with that tail and a line feed. std::min keeps substr in range when a
    // message is shorter than the tail.
    EXPECT_EQ(tail + "\n", p.error.substr(p.error.size() - std::min(p.error.size(), tail.size() + 1))) << p.error;
  }
  std::remove(names.c_str());
}

// Both help texts must fit a terminal page and name every option, file and exit code.
TEST(CommandLine, HelpTextsFitAScreenAndCoverEveryOption) {
  // Splits a text into lines without their line feeds.
  const auto lines = [](std::string_view text) {
    std::vector<std::string> out;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  };
  const std::string extractHelp = extractUsageText();
  // Checks the general usage and extract's help alike.
  for (std::string_view text : {usageText(), std::string_view(extractHelp)}) {
    ASSERT_FALSE(text.empty());
    EXPECT_EQ('\n', text.back());
    const std::vector<std::string> all = lines(text);
    // At most 60 lines in all, the example included.
    EXPECT_LE(all.size(), 60u);  // a terminal page, the example included
    for (const std::string& line : all) {
      // No line may be wider than 100 characters, hold a tab, or end with a blank.
      EXPECT_LE(line.size(), 100u) << line;
      EXPECT_EQ(std::string::npos, line.find('\t')) << line;
      EXPECT_TRUE(line.empty() || line.back() != ' ') << "trailing blank: " << line;
    }
  }
  const std::string usage(usageText());
  // The general usage must name every form of the command.
  for (const char* item : {"gridsifter extract [OPTIONS]", "--help | -h", "--version", "gridsifter extract --help"}) {
    EXPECT_NE(std::string::npos, usage.find(item)) << item;
  }
  const std::string help(extractUsageText());
  // Every option, every file a run writes, the exit codes and both region file headers must appear
  // in extract's help.
  for (const char* item : {"--data FILE",
                           "--years FIRST-LAST",
                           "--box NAME=NORTH,SOUTH,EAST,WEST",
                           "--point NAME=LAT,LON",
                           "--regions FILE",
                           "--polygons FILE",
                           "--name-field FIELD",
                           "default: name",
                           "--ar6 LIST",
                           "--out DIR",
                           "--format LIST",
                           "--nc-deflate LEVEL",
                           "--dry-run",
                           "--quiet",
                           "--help, -h",
                           "scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new",
                           "default: every year of the data file",
                           "default: tsf,xy,csv",
                           "NAME.TSF",
                           "NAME.XY",
                           "NAME.csv",
                           "NAME.nc",
                           "NAME.svg",
                           "NAME.mean.csv",
                           "NAME.stats.csv",
                           "NAME.cells.csv",
                           "valid_area",
                           "overview.svg",
                           "manifest.json",
                           "0 all files written",
                           "1 usage error",
                           "2 I/O error",
                           "name,north,south,east,west",
                           "name,lat,lon",
                           "--regions regions.csv"}) {
    EXPECT_NE(std::string::npos, help.find(item)) << item;
  }
}

}  // namespace
