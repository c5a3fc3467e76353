// The help and version texts. The extract help fits one screen: 45 lines of at most 100 columns.
#include "cli/command_line.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: gridsifter                    ask for a box and a span of years on the console and write\n"
    "                                     the monthly values of its land cells (the interactive program)\n"
    "       gridsifter extract [OPTIONS]  write one or more regions in one pass over the data file\n"
    "       gridsifter --help | -h        show this help\n"
    "       gridsifter --version          show the program's name and version\n"
    "\n"
    "'gridsifter extract --help' lists the options of extract, its files and an example.\n";

constexpr std::string_view kExtractUsage =
    "Usage: gridsifter extract [OPTIONS]\n"
    "Writes the land cells of one or more regions, all in one pass over the data file.\n"
    "\n"
    "Regions (at least one; any mix, written in the order given):\n"
    "  --box NAME=NORTH,SOUTH,EAST,WEST  the cells whose centres lie in the box: latitudes -90..90,\n"
    "                      longitudes -180..180, NORTH >= SOUTH; WEST > EAST crosses the 180-degree line\n"
    "  --point NAME=LAT,LON  the cell whose 0.5-degree square holds the point; if that is sea, the\n"
    "                      nearest land cell within 111 km (none: a warning)\n"
    "  --regions FILE      a CSV file of boxes (header: name,north,south,east,west) or of points\n"
    "                      (header: name,lat,lon); blank lines and blanks around fields are ignored;\n"
    "                      a mistake in it is shown as FILE:LINE:COLUMN, COLUMN counting characters\n"
    "  Numbers: digits with or without a decimal point (45, -6.25). Names: letters, digits, '_', '-'\n"
    "  and '.', at most 100, not starting with '.' or '-', not ending in '.mean', unique (case\n"
    "  counts); 'overview' and 'manifest' are reserved.\n"
    "\n"
    "Options:\n"
    "  --data FILE         the data file (default: scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new in the\n"
    "                      current folder, else in the program's folder)\n"
    "  --years FIRST-LAST  the span, or --years YEAR for one year (default: 1901-2016)\n"
    "  --out DIR           the folder for the files, made if missing (default: the current folder)\n"
    "  --format LIST       comma-separated, of tsf, xy, csv, nc, svg, mean (default: tsf,xy,csv)\n"
    "  --nc-deflate LEVEL  compression of NAME.nc, 0 (none) to 9 (default: 1)\n"
    "  --dry-run           show each region's cells and read no values\n"
    "  --quiet             no progress line on standard error (warnings still show)\n"
    "  --help, -h          show this help\n"
    "  An option's value may also follow an equals sign: --years=1950-1980.\n"
    "\n"
    "Files, per region: NAME.TSF (time series), NAME.XY (cell list), NAME.csv (one row a month),\n"
    "  NAME.nc (netCDF, CF), NAME.svg (map and chart) and NAME.mean.csv (the chart's mean series),\n"
    "  as --format says; standard output: one line per region (cells defined and saved);\n"
    "  per run: overview.svg (with svg) and manifest.json (what was read and written).\n"
    "\n"
    "Exit status: 0 all files written (a region without land is only a warning), 1 usage error,\n"
    "  2 I/O error or a data file that does not read.\n"
    "\n"
    "Example:\n"
    "  $ cat regions.csv\n"
    "  name,north,south,east,west\n"
    "  alps,48,43.5,16,5\n"
    "  fiji,-15,-20,-178,177\n"
    "  $ gridsifter extract --regions regions.csv --point zurich=47.37,8.54 --years 1950-2000 \\\n"
    "      --out results --format tsf,csv\n";

}  // namespace

std::string_view usageText() { return kUsage; }
std::string_view extractUsageText() { return kExtractUsage; }
std::string_view versionText() {
  static const std::string text = "gridsifter " + std::string(kProgramVersion) + "\n";
  return text;
}
