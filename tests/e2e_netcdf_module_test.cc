// The netCDF library is loaded only by runs that write netCDF, from the program's own module: beside
// the program, or where `cmake --install` puts it; a module that cannot be loaded is named with the
// reason, before anything is read or written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/command_run.h"
#include "support/extract_files.h"
#include "support/file_contents.h"
#include "support/program_run.h"

namespace fs = std::filesystem;

namespace {

// The shared libraries the loader reports loading (LD_DEBUG=libs goes to standard error).
bool loadsNetcdf(const std::string& loaderReport) {
  return loaderReport.find("libnetcdf") != std::string::npos || loaderReport.find("libhdf5") != std::string::npos ||
         loaderReport.find("libcurl") != std::string::npos;
}

struct SampleFolder {
  std::string folder = makeProgramFolder();
  std::string data = folder + "/d.dat";
  SampleFolder() { EXPECT_TRUE(makeSampleFile(data, 1)); }
};

TEST(NetcdfModule, OnlyRunsThatWriteNetcdfLoadTheLibrary) {
  const SampleFolder sample;
  const std::vector<std::string> debug = {"LD_DEBUG=libs"};
  const auto extract = [&](const std::string& formats) {
    return runCommand(GRIDSIFTER_PROGRAM,
                      {"extract", "--data", sample.data, "--box", "b=48,43.5,16,5", "--years", "1901", "--out",
                       sample.folder + "/out-" + formats, "--format", formats},
                      sample.folder, debug);
  };
  const CommandRun text = extract("tsf,xy,csv,svg,mean");
  EXPECT_EQ(0, text.exitStatus) << text.err;
  EXPECT_NE(std::string::npos, text.err.find("libc.so")) << "the loader reported nothing:\n" << text.err;
  EXPECT_FALSE(loadsNetcdf(text.err)) << text.err;
  const CommandRun version = runCommand(GRIDSIFTER_PROGRAM, {"--version"}, sample.folder, debug);
  EXPECT_FALSE(loadsNetcdf(version.err)) << version.err;
  // The dialog, to its end without a data file.
  const std::string empty = makeProgramFolder();
  const CommandRun dialogDebug = runCommand(empty + "/gridsifter", {}, empty, debug);
  EXPECT_NE(std::string::npos, dialogDebug.err.find("libc.so"));
  EXPECT_FALSE(loadsNetcdf(dialogDebug.err)) << dialogDebug.err;

  const CommandRun netcdf = extract("tsf,nc");
  EXPECT_EQ(0, netcdf.exitStatus) << netcdf.err;
  EXPECT_TRUE(loadsNetcdf(netcdf.err));
}

TEST(NetcdfModule, AModuleThatCannotBeLoadedIsNamedAndNothingIsWritten) {
  // The program copied alone: no module beside it, and none installed beside it either.
  const SampleFolder sample;
  const std::string program = sample.folder + "/gridsifter";
  const std::vector<std::string> args = {
      "extract",  "--data", sample.data, "--box", "b=48,43.5,16,5", "--years", "1901", "--out", sample.folder + "/out",
      "--format", "tsf,nc"};
  const CommandRun missing = runCommand(program, args, sample.folder);
  EXPECT_EQ(2, missing.exitStatus);
  EXPECT_EQ(
      "gridsifter extract: cannot load the netCDF module gridsifter-netcdf.so: it is neither beside the program (" +
          sample.folder + "/gridsifter-netcdf.so) nor in " + sample.folder +
          "/../lib/gridsifter/gridsifter-netcdf.so; copy it beside the program or install the program with "
          "cmake --install\n",
      missing.err);
  EXPECT_FALSE(fs::exists(sample.folder + "/out"));

  // A file that is no module.
  writeFile(sample.folder + "/gridsifter-netcdf.so", "not a shared object\n");
  const CommandRun broken = runCommand(program, args, sample.folder);
  EXPECT_EQ(2, broken.exitStatus);
  EXPECT_EQ(0u, broken.err.find("gridsifter extract: cannot load the netCDF module " + sample.folder +
                                "/gridsifter-netcdf.so: "))
      << broken.err;
  EXPECT_FALSE(fs::exists(sample.folder + "/out"));
}

TEST(NetcdfModule, AnInstalledProgramFindsItsModule) {
  const fs::path build = fs::path(GRIDSIFTER_PROGRAM).parent_path();
  const SampleFolder sample;
  const std::string prefix = sample.folder + "/installed";
  const CommandRun install =
      runCommand("/usr/bin/env", {"cmake", "--install", build.string(), "--prefix", prefix}, sample.folder);
  ASSERT_EQ(0, install.exitStatus) << install.out << install.err;
  const CommandRun run = runCommand(prefix + "/bin/gridsifter",
                                    {"extract", "--data", sample.data, "--box", "b=48,43.5,16,5", "--years", "1901",
                                     "--out", sample.folder + "/out", "--format", "nc"},
                                    sample.folder);
  EXPECT_EQ(0, run.exitStatus) << run.err;
  EXPECT_TRUE(fs::exists(sample.folder + "/out/b.nc"));
}

}  // namespace
