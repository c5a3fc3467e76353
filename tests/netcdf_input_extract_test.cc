// `gridsifter extract` on netCDF files, through the real program: the sample grid written in every
// layout gives the text file's cells and values; years after 2016; a regional grid; and the files
// that cannot be read are refused with what is wrong, nothing written.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "netcdf_input_fixture.h"
#include "support/command_run.h"
#include "support/extract_files.h"
#include "support/file_contents.h"
#include "support/program_run.h"

namespace fs = std::filesystem;

namespace {

CommandRun extract(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "extract");
  return runCommand(GRIDSIFTER_PROGRAM, arguments, inputTestFolder());
}

// A box inland, one across the 180-degree meridian, a point inland and one at sea beside land.
const std::vector<std::string> kRegions = {"--box",   "alps=48,43.5,16,5", "--box",   "pacific=10,-10,-170,170",
                                           "--point", "zurich=47.37,8.54", "--point", "coast=43.2,7.9"};

// The text file's header and list tags (its data set and last year, after the cell's centre), as a
// netCDF file of `variable` up to `lastYear` has them instead.
std::string withNetcdfTags(std::string text, const std::string& variable, int lastYear) {
  const std::string from = "scPDSI.dat.  ";
  const std::string to = variable + std::string(13 - variable.size(), ' ');
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
    const size_t year = text.find("2016", at + to.size());
    text.replace(year, 4, std::to_string(lastYear));
  }
  return text;
}

// The rows of a CSV file by their first four fields (lon,lat,year,month), with their value as a number.
std::map<std::string, double> csvValues(const std::string& text) {
  std::map<std::string, double> rows;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    const size_t last = line.rfind(',');
    const std::string value = line.substr(last + 1);
    rows[line.substr(0, last)] = value.empty() ? -99.99 : std::strtod(value.c_str(), nullptr);
  }
  return rows;
}

// What ncdump prints of a variable's values (the lines after its name in the data section); empty when
// ncdump is missing.
std::string ncdumpValues(const std::string& path, const std::string& variable) {
  const std::string command = "ncdump -v " + variable + " '" + path + "' 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  const size_t data = out.find("\n " + variable + " =");
  return data == std::string::npos ? std::string() : out.substr(data + variable.size() + 4);
}

TEST(NetcdfInput, EveryLayoutGivesTheTextFilesCellsAndValues) {
  const std::string text = sharedSampleFile(2);
  const std::string folder = inputTestFolder();
  std::vector<std::string> fromText = {"--data",         text,       "--years",      "1901-1902", "--out",
                                       folder + "/text", "--format", "tsf,xy,csv,nc"};
  fromText.insert(fromText.end(), kRegions.begin(), kRegions.end());
  const CommandRun reference = extract(fromText);
  ASSERT_EQ(0, reference.exitStatus) << reference.err;
  struct Layout {
    const char* name;
    const char* variable;
  };
  for (const Layout& layout :
       {Layout{"index", "scpdsi"}, Layout{"spei", "spei"}, Layout{"classic", "scpdsi"}, Layout{"packed", "scpdsi"},
        Layout{"lon360", "scpdsi"}, Layout{"noleap", "scpdsi"}, Layout{"360_day", "scpdsi"}}) {
    SCOPED_TRACE(layout.name);
    const std::string out = folder + "/" + layout.name;
    std::vector<std::string> arguments = {"--data",       sampleNetcdfFile(layout.name, 2), "--out", out, "--format",
                                          "tsf,xy,csv,nc"};
    arguments.insert(arguments.end(), kRegions.begin(), kRegions.end());
    const CommandRun run = extract(arguments);
    ASSERT_EQ(0, run.exitStatus) << run.err;
    EXPECT_EQ(reference.out, run.out);
    for (const char* region : {"alps", "pacific", "zurich", "coast"}) {
      const std::string base = std::string("/") + region;
      EXPECT_EQ(withNetcdfTags(readFile(folder + "/text" + base + ".TSF"), layout.variable, 1902),
                readFile(out + base + ".TSF"))
          << region;
      EXPECT_EQ(withNetcdfTags(readFile(folder + "/text" + base + ".XY"), layout.variable, 1902),
                readFile(out + base + ".XY"))
          << region;
      const auto textCsv = csvValues(readFile(folder + "/text" + base + ".csv"));
      const auto csv = csvValues(readFile(out + base + ".csv"));
      if (std::string(layout.name) != "packed") {
        EXPECT_EQ(textCsv, csv) << region;
      } else {
        // Unpacked in double: the hundredths a hair off (-1.7800000000000002), as every reader gets them.
        ASSERT_EQ(textCsv.size(), csv.size()) << region;
        for (const auto& [row, value] : textCsv) EXPECT_NEAR(csv.at(row), value, 1e-12) << region << " " << row;
      }
      // The netCDF files hold the same values, read back by the field's own tool; the packed file's
      // regions are packed alike.
      const std::string values = ncdumpValues(out + base + ".nc", layout.variable);
      if (values.empty() && system("ncdump >/dev/null 2>&1") != 0) continue;
      EXPECT_FALSE(values.empty());
      if (std::string(layout.name) == "packed") continue;
      EXPECT_EQ(ncdumpValues(folder + "/text" + base + ".nc", "scpdsi"), values) << region;
    }
  }
}

TEST(NetcdfInput, ACoarseGridAndTheYearsAfter2016) {
  const std::string folder = inputTestFolder();
  const std::string coarse = sampleNetcdfFile("coarse", 118);
  // A point at a 2.5-degree centre lies at a 0.5-degree centre too: the same cell's values.
  const CommandRun run = extract({"--data", coarse, "--point", "p=46.25,8.75", "--years", "2016-2018", "--out",
                                  folder + "/coarse", "--format", "tsf,csv,nc"});
  ASSERT_EQ(0, run.exitStatus) << run.err;
  EXPECT_EQ("p: 1 cells defined, 1 saved (its cell: 46.25°N 8.75°E, 0 km from the point)\n", run.out);
  const std::string tsf = readFile(folder + "/coarse/p.TSF");
  EXPECT_EQ(0u, tsf.find("     8.750   46.250    scpdsi       2018")) << tsf;
  EXPECT_NE(std::string::npos, tsf.find("\n 2017 ")) << tsf;
  EXPECT_NE(std::string::npos, tsf.find("\n 2018 ")) << tsf;
  // 2016 agrees with the text file's last year.
  const CommandRun fromText = extract({"--data", sharedSampleFile(116), "--point", "p=46.25,8.75", "--years", "2016",
                                       "--out", folder + "/coarse-text", "--format", "tsf"});
  ASSERT_EQ(0, fromText.exitStatus) << fromText.err;
  const std::string textLine = readFile(folder + "/coarse-text/p.TSF").substr(129, 78);
  EXPECT_EQ(textLine, tsf.substr(129, 78));
  // The years are the file's own.
  const CommandRun late =
      extract({"--data", coarse, "--point", "p=46.25,8.75", "--years", "2019", "--out", folder + "/late"});
  EXPECT_EQ(1, late.exitStatus);
  EXPECT_NE(std::string::npos, late.err.find("the year 2019 is not within 1901-2018, the years of the data file"))
      << late.err;
  EXPECT_FALSE(fs::exists(folder + "/late"));
}

TEST(NetcdfInput, ARegionalGridKeepsToItsOwnCells) {
  // 10 x 20 cells of 0.5 degrees from 40.25N and 0.25E, one year.
  const std::string path = inputTestFolder() + "/regional.nc";
  std::string error;
  ASSERT_TRUE(writeSmallFile(path, gridFile(evenAxis(40.25, 0.5, 10), evenAxis(0.25, 0.5, 20), monthlyDays(12)), error))
      << error;
  const std::string out = inputTestFolder() + "/regional";
  // The box reaches beyond the grid on every side but its north.
  const CommandRun run =
      extract({"--data", path, "--box", "b=42,30,20,-5", "--point", "far=10,10", "--out", out, "--format", "tsf,xy"});
  EXPECT_EQ(0, run.exitStatus) << run.err;
  EXPECT_EQ(
      "b: 80 cells defined, 80 saved\nfar: 0 cells defined, 0 saved (outside the data's grid, and no cell with a "
      "value in 1901 within 111.2 km of the point)\n",
      run.out);
  const std::string xy = readFile(out + "/b.XY");
  EXPECT_EQ(0u, xy.find("     0.250   41.750    v               1901")) << xy;
  EXPECT_NE(std::string::npos, xy.find("     9.750   40.250")) << xy;
  EXPECT_NE(std::string::npos, run.err.find("region b: 93.3% of the box lies outside the data's grid")) << run.err;
  EXPECT_NE(std::string::npos, run.err.find("far lies outside the data's grid, and has no cell with a value"))
      << run.err;
}

TEST(NetcdfInput, FilesThatCannotBeReadAreRefusedAndNothingIsWritten) {
  const std::string folder = inputTestFolder();
  const std::string gz = folder + "/scpdsi.nc.gz";
  writeFile(gz, std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00", 8) + std::string(64, 'x'));
  SmallFile two = gridFile({0.25, 0.75}, {0.25, 0.75}, monthlyDays(12));
  two.vars.push_back(two.vars.back());
  two.vars.back().name = "w";
  const std::string twoPath = folder + "/two.nc";
  std::string error;
  ASSERT_TRUE(writeSmallFile(twoPath, two, error)) << error;
  const std::string daily = folder + "/daily.nc";
  ASSERT_TRUE(writeSmallFile(daily, gridFile({0.25, 0.75}, {0.25, 0.75}, {0, 1, 2}), error)) << error;
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--data", gz}, 2, "gridsifter extract: the data file " + gz + " is gzip-compressed: gunzip it first\n"},
      {{"--data", twoPath}, 1, "v(time, lat, lon), w(time, lat, lon); name one with --var"},
      {{"--data", twoPath, "--var", "x"}, 1, "x"},
      {{"--data", daily}, 2, "step 1"},
      {{"--data", "/dev/zero"}, 2, "is neither the fixed-width text data file nor a netCDF file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[1]);
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--box", "b=10,-10,10,-10", "--out", folder + "/refused"});
    const CommandRun run = extract(arguments);
    EXPECT_EQ(c.status, run.exitStatus) << run.err;
    EXPECT_NE(std::string::npos, run.err.find(c.message)) << run.err;
    EXPECT_EQ("", run.out);
    EXPECT_FALSE(fs::exists(folder + "/refused"));
  }
}

}  // namespace
