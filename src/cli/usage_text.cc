// The help and version texts. The extract help fits one screen: 45 lines of at most 100 columns. Its
// option lines come from the parser's own table, so they cannot drift from what the parser does.
#include "cli/command_line.h"

#include <algorithm>
#include <string>
#include <vector>

#include "writers/run_tables.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: gridsifter                    ask for a box and a span of years on the console and write\n"
    "                                     the monthly values of its land cells (the interactive program)\n"
    "       gridsifter extract [OPTIONS]  write one or more regions in one pass over the data file\n"
    "       gridsifter --help | -h        show this help\n"
    "       gridsifter --version          show the program's name and version\n"
    "\n"
    "'gridsifter extract --help' lists the options of extract, its files and an example.\n";

// Ends on a heading: extractUsageText puts the lines of extractOptionLines(true) right after it.
constexpr std::string_view kExtractHead =
    "Usage: gridsifter extract [OPTIONS]\n"
    "Writes the land cells of one or more regions, all in one pass over the data file.\n"
    "\n"
    "Regions (at least one; any mix, written in the order given):\n";

// Ends on the "Options:" heading, which extractOptionLines(false) follows in extractUsageText.
constexpr std::string_view kNamesAndNumbers =
    "  Latitudes -90..90, longitudes -180..180, numbers with or without a decimal point (45, -6.25).\n"
    "  Names: any text of up to 100 characters, each name once; files are named after it, with '_'\n"
    "  for what file systems or shells take specially and a suffix (-2) where names would clash.\n"
    "\n"
    "Options:\n";

constexpr std::string_view kOptionValues = "  An option's value may also follow an equals sign: --years=1950-1980.\n\n";

constexpr std::string_view kExtractTail =
    "Exit status: 0 all files written (a region without land is only a warning), 1 usage error,\n"
    "  2 I/O error or a data file that does not read.\n"
    "\n"
    "Example:\n"
    "  $ gridsifter extract --regions regions.csv --ar6 NEU,MED --years 1950-2000 --out results \\\n"
    "      --format tsf,csv,stats\n";

// `text` in lines of at most `width` columns, broken between words, every line after the first
// indented by two blanks.
std::string wrapped(std::string_view text, size_t width) {
  // Counts the columns of the line being built, its two-blank indent included, so that no line but
  // one holding a single overlong word goes past `width`.
  std::string out;
  size_t lineLength = 0;
  for (size_t start = 0; start < text.size();) {
    // The last word has no blank after it: npos is clamped to the text's end, and `start` then
    // passes the end and stops the loop.
    const size_t end = std::min(text.find(' ', start), text.size());
    const std::string_view word = text.substr(start, end - start);
    // The first word never breaks, however long. With width 10, "aaa bbbb cccc" gives "aaa bbbb"
    // (8 columns); 8 + 1 + 4 = 13 > 10 puts cccc on "  cccc".
    if (lineLength > 0 && lineLength + 1 + word.size() > width) {
      out += "\n  ";
      lineLength = 2;
    } else if (lineLength > 0) {
      out += ' ';
      ++lineLength;
    }
    out += word;
    lineLength += word.size();
    // Two blanks in a row give an empty word, which adds one blank to the line.
    start = end + 1;
  }
  return out + "\n";
}

// What each format writes, from the table of formats.
std::string filesParagraph() {
  // Only formats with the Region scope are listed, in the table's order.
  std::vector<std::string_view> perRegion;
  for (const OutputFormat& format : kOutputFormats) {
    if (format.scope == FormatScope::Region) perRegion.push_back(format.help);
  }
  std::string text = "Files, per region: ";
  for (size_t i = 0; i < perRegion.size(); ++i) {
    text += perRegion[i];
    // Joins with commas and " and " before the last. For three formats: i = 0 gives ", ", i = 1
    // gives " and ", i = 2 gives nothing. A single format stands alone.
    text += i + 2 < perRegion.size() ? ", " : i + 2 == perRegion.size() ? " and " : "";
  }
  text +=
      ", as --format says; standard output: one line per region (cells defined and saved, where a point's "
      "cell lies); per run: " +
      runTablesHelp() +
      ", overview.svg with svg, and manifest.json (what was "
      "read and written). A cell weighs its cover (its share inside the region) x cos(latitude); stats gives "
      "% of the weighted land with a value that is <= -4, -3, -2, >= 2, 3, 4, and valid_area, the % of the "
      "land with a value.";
  // The paragraph is wrapped to 96 columns. The extra line feed leaves a blank line before the
  // exit statuses.
  return wrapped(text, 96) + "\n";
}

}  // namespace

std::string_view usageText() { return kUsage; }

std::string extractUsageText() {
  return std::string(kExtractHead) + extractOptionLines(true) + std::string(kNamesAndNumbers) +
         extractOptionLines(false) + std::string(kOptionValues) + filesParagraph() + std::string(kExtractTail);
}

std::string_view versionText() {
  // The text is built once, on the first call, and kept for the program's life, so the returned
  // view stays valid after the function returns.
  static const std::string text = "gridsifter " + std::string(kProgramVersion) + "\n";
  return text;
}
