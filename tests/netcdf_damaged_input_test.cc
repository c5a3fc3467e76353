// `gridsifter extract` on damaged netCDF files, through the real program: a classic, 64-bit offset or
// CDF5 file cut short is refused before any value is read, with its variables fixed or along an
// unlimited time; a damaged header ends at once and small; attributes and time axes that make no sense
// are refused naming the variable and the attribute; the library's own failures say what was read.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "netcdf_input_fixture.h"
#include "support/command_run.h"
#include "support/file_contents.h"
#include "support/program_run.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kBox = {"--box", "b=2,-1,14,10"};

CommandRun extract(const std::string& data, const std::string& out, std::vector<std::string> more = {}) {
  std::vector<std::string> arguments = {"extract", "--data", data, "--out", out, "--quiet"};
  arguments.insert(arguments.end(), kBox.begin(), kBox.end());
  arguments.insert(arguments.end(), more.begin(), more.end());
  return runCommand(GRIDSIFTER_PROGRAM, arguments, inputTestFolder());
}

// 14 months of a 3 x 4 grid of shorts in `format`, time fixed or unlimited.
SmallFile shortGrid(int format, bool unlimitedTime) {
  SmallFile file = gridFile({1.5, 0.5, -0.5}, {10.5, 11.5, 12.5, 13.5}, monthlyDays(14), NC_SHORT);
  for (double& v : file.vars.back().values) v = std::fmod(v, 30000);  // within a short
  file.format = format;
  if (unlimitedTime) file.dims[0].second = NC_UNLIMITED;
  return file;
}

std::string write(const std::string& name, const SmallFile& file) {
  const std::string path = inputTestFolder() + "/" + name + ".nc";
  std::string error;
  EXPECT_TRUE(writeSmallFile(path, file, error)) << error;
  return path;
}

TEST(DamagedNetcdf, AClassicFileCutShortIsRefusedBeforeAnyValueIsRead) {
  const struct {
    const char* name;
    int format;
    bool unlimitedTime;
  } layouts[] = {{"classic", 0, false},
                 {"classic-records", 0, true},
                 {"offset64-records", NC_64BIT_OFFSET, true},
                 {"cdf5", NC_64BIT_DATA, false}};
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.name);
    const std::string whole = write(layout.name, shortGrid(layout.format, layout.unlimitedTime));
    const std::string out = inputTestFolder() + "/out-" + layout.name;
    ASSERT_EQ(extract(whole, out).exitStatus, 0);
    const std::string bytes = readFile(whole);
    const std::string cut = inputTestFolder() + "/cut-" + layout.name + ".nc";
    writeFile(cut, bytes.substr(0, bytes.size() * 6 / 10));
    const CommandRun run = extract(cut, inputTestFolder() + "/refused");
    EXPECT_EQ(run.exitStatus, 2);
    const std::string expected = "gridsifter extract: " + cut + " is truncated: it holds " +
                                 std::to_string(bytes.size() * 6 / 10) + " bytes, variable v needs ";
    EXPECT_EQ(run.err.rfind(expected, 0), 0u) << run.err;
    // A record dimension cut short is called so, not a time axis that is not monthly.
    EXPECT_EQ(run.err.find(" (14 records along time)\n") != std::string::npos, layout.unlimitedTime) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(inputTestFolder() + "/refused"));
  }
}

TEST(DamagedNetcdf, ADamagedHeaderEndsAtOnceAndSmall) {
  const std::string bytes = readFile(write("sound", shortGrid(0, true)));
  // Counts of a CDF-1 header: of the dimensions (at 12), of the first variable's attributes and of the
  // values of an attribute, each made as large as a count can be.
  const size_t attributeCount = bytes.find(std::string("\0\0\0\x0c", 4), 16) + 4;
  const size_t unitsLength = bytes.find("units") + 8 + 4;  // the name, padded, then the type
  struct Case {
    const char* what;
    size_t at;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"dimensions", 12, "its header claims 2147483647 dimensions"},
      {"attributes", attributeCount, "its header claims 2147483647 attributes of variable time"},
      {"values", unitsLength, "its header claims 2147483647 values for the attribute units of variable time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string damaged = bytes;
    damaged.replace(c.at, 4, "\x7f\xff\xff\xff");
    const std::string path = inputTestFolder() + "/damaged-" + c.what + ".nc";
    writeFile(path, damaged);
    const CommandRun run = extract(path, inputTestFolder() + "/refused");
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.err.find(path + " is a damaged netCDF file: " + c.message), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(inputTestFolder() + "/refused"));
    const long peak = peakKibOf({GRIDSIFTER_PROGRAM, "extract", "--data", path, "--box", "b=2,-1,14,10", "--dry-run"});
    EXPECT_GT(peak, 0);
    // Such headers made the library's open take gigabytes; the bound leaves room for a sanitizer's own
    // tens of megabytes beside the netCDF and HDF5 libraries.
    EXPECT_LT(peak, 256 << 10);
  }
}

TEST(DamagedNetcdf, AttributesAndTimesThatMakeNoSenseAreRefusedNamingThem) {
  struct Case {
    const char* what;
    std::vector<SmallAttribute> attributes;
    std::string timeUnits;  // empty: days since 1900-01-01
    std::string message;    // after "the variable v of PATH" or "the time axis of PATH"; empty: no fault
  };
  const std::vector<Case> cases = {
      {"scale_factor NaN",
       {number("scale_factor", NC_FLOAT, {NAN})},
       "",
       ": its attribute scale_factor is nan; it must be a finite number\n"},
      {"scale_factor text",
       {text("scale_factor", "ten")},
       "",
       ": its attribute scale_factor is the text \"ten\", not a number\n"},
      {"scale_factor of two values",
       {number("scale_factor", NC_FLOAT, {1, 2})},
       "",
       ": its attribute scale_factor holds 2 values ([1, 2]), where it must hold one\n"},
      {"add_offset infinite",
       {number("add_offset", NC_DOUBLE, {INFINITY})},
       "",
       ": its attribute add_offset is inf; it must be a finite number\n"},
      {"valid_range of one value",
       {number("valid_range", NC_SHORT, {5})},
       "",
       ": its attribute valid_range holds 1 value (5), where it must hold two (the least and the greatest valid "
       "value)\n"},
      {"missing_value NaN for shorts",
       {number("missing_value", NC_DOUBLE, {NAN})},
       "",
       ": its attribute missing_value is nan; it must be a finite number for the short values it marks\n"},
      {"dates after 9999", {}, "days since 9999-06-01", ", outside the years 1 to 9999"},
      {"dates before 1", {}, "days since -4712-01-01", ", outside the years 1 to 9999"},
      {"a fill value NaN for floats is missing, as NaN is", {}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmallFile file =
        gridFile({1.5, 0.5, -0.5}, {10.5, 11.5, 12.5, 13.5}, monthlyDays(14), c.message.empty() ? NC_FLOAT : NC_SHORT,
                 c.timeUnits.empty() ? "days since 1900-01-01" : c.timeUnits);
    for (double& v : file.vars.back().values) v = std::fmod(v, 30000);
    file.format = 0;
    file.vars.back().attributes = c.attributes;
    if (c.message.empty()) file.vars.back().attributes = {number("_FillValue", NC_FLOAT, {NAN})};
    const std::string path = write("attributes-" + std::to_string(&c - cases.data()), file);
    const CommandRun run = extract(path, inputTestFolder() + "/attributes-out");
    if (c.message.empty()) {
      EXPECT_EQ(run.exitStatus, 0) << run.err;
      continue;
    }
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    const std::string named = c.timeUnits.empty() ? "the variable v of " + path : "the time axis of " + path;
    EXPECT_EQ(run.err.rfind("gridsifter extract: " + named, 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(inputTestFolder() + "/attributes-out"));
  }
  // A fill value of another type than its variable's, which the library refuses to write: the type
  // of a short _FillValue changed to int in the header, its 4 bytes the same.
  SmallFile file = shortGrid(0, false);
  file.vars.back().attributes = {number("_FillValue", NC_SHORT, {-9999})};
  std::string bytes = readFile(write("fill-type", file));
  bytes[bytes.find("_FillValue") + 12 + 3] = NC_INT;
  const std::string path = inputTestFolder() + "/fill-type-int.nc";
  writeFile(path, bytes);
  const CommandRun run = extract(path, inputTestFolder() + "/attributes-out");
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.err, "gridsifter extract: the variable v of " + path +
                         " has a _FillValue of type int, where its values are short; a fill value must be of its "
                         "variable's type\n");
}

TEST(DamagedNetcdf, TheLibrarysFailuresSayWhatWasRead) {
  // A netCDF-4 file cut short: the library fails on its header, and says so in its own words.
  const std::string bytes = readFile(write("netcdf4", shortGrid(NC_NETCDF4, false)));
  const std::string cut = inputTestFolder() + "/netcdf4-cut.nc";
  writeFile(cut, bytes.substr(0, bytes.size() / 2));
  const CommandRun run = extract(cut, inputTestFolder() + "/refused");
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.err.rfind("gridsifter extract: reading " + cut + ", its header: ", 0), 0u) << run.err;
}

}  // namespace
