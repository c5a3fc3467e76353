// The classic header check against what the library itself writes: files of the three classic formats,
// with and without an unlimited time, are sound and their data ends where the file does; every cut of
// them is truncated exactly when data is missing; damaged headers are refused without reading more
// than the file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "netcdf/classic_header.h"
#include "netcdf_input_fixture.h"
#include "support/file_contents.h"

namespace {

struct Layout {
  const char* name;
  int format;
  bool unlimitedTime;
};
const Layout kLayouts[] = {
    {"classic", 0, false},
    {"classic-records", 0, true},
    {"offset64", NC_64BIT_OFFSET, false},
    {"offset64-records", NC_64BIT_OFFSET, true},
    {"cdf5", NC_64BIT_DATA, false},
    {"cdf5-records", NC_64BIT_DATA, true},
};

// A small grid of 14 months, 3 x 4 cells, of shorts: a record of the values is 24 bytes, and the time
// axis is a second record variable.
std::string writeLayout(const Layout& layout) {
  SmallFile file = gridFile({1.5, 0.5, -0.5}, {10.5, 11.5, 12.5, 13.5}, monthlyDays(14), NC_SHORT);
  for (double& v : file.vars.back().values) v = std::fmod(v, 30000);  // within a short
  file.format = layout.format;
  if (layout.unlimitedTime) file.dims[0].second = NC_UNLIMITED;
  file.vars.back().attributes.push_back(number("_FillValue", NC_SHORT, {-9999}));
  const std::string path = inputTestFolder() + "/classic-" + layout.name + ".nc";
  std::string error;
  EXPECT_TRUE(writeSmallFile(path, file, error)) << error;
  return path;
}

ClassicHeaderEnd check(const std::string& bytes, ClassicHeader& header, std::string& error) {
  const std::string path = inputTestFolder() + "/checked.nc";
  writeFile(path, bytes);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const ClassicHeaderEnd end = checkClassicHeader(fd, static_cast<int64_t>(bytes.size()), "x.nc", header, error);
  close(fd);
  return end;
}

int64_t largestNeed(const ClassicHeader& header) {
  int64_t most = 0;
  for (const ClassicVariable& v : header.variables) most = std::max(most, v.neededEnd);
  return most;
}

TEST(ClassicHeader, WhatTheLibraryWritesIsSoundAndEndsWhereItsDataDoes) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    const std::string bytes = readFile(writeLayout(layout));
    ClassicHeader header;
    std::string error;
    ASSERT_EQ(check(bytes, header, error), ClassicHeaderEnd::Sound) << error;
    EXPECT_EQ(header.version, layout.format == NC_64BIT_DATA ? 5 : layout.format == NC_64BIT_OFFSET ? 2 : 1);
    ASSERT_EQ(header.variables.size(), 4u);
    EXPECT_EQ(variableName(header, header.variables[3]), "v");
    EXPECT_EQ(header.variables[3].bytes, 3 * 4 * 2 * (layout.unlimitedTime ? 1 : 14));
    EXPECT_EQ(header.records, layout.unlimitedTime ? 14 : 0);
    EXPECT_EQ(header.recordDimension, layout.unlimitedTime ? "time" : "");
    // The time (8 bytes) and the values (24) of a month, one record.
    EXPECT_EQ(header.recordBytes, layout.unlimitedTime ? 32 : 0);
    // Nothing of the file lies beyond the data but the padding of its last variable.
    EXPECT_LE(largestNeed(header), static_cast<int64_t>(bytes.size()));
    EXPECT_LT(static_cast<int64_t>(bytes.size()) - largestNeed(header), 4);
  }
}

TEST(ClassicHeader, EveryCutIsTruncatedExactlyWhenDataIsMissing) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    const std::string bytes = readFile(writeLayout(layout));
    ClassicHeader whole;
    std::string error;
    ASSERT_EQ(check(bytes, whole, error), ClassicHeaderEnd::Sound);
    for (size_t length = 0; length < bytes.size(); ++length) {
      ClassicHeader header;
      const ClassicHeaderEnd end = check(bytes.substr(0, length), header, error);
      if (length < 4) {
        EXPECT_EQ(end, ClassicHeaderEnd::NotClassic) << length;
      } else if (static_cast<int64_t>(length) < whole.headerEnd) {
        // Cut inside its header, a count claims more than the rest holds, as a damaged one would.
        EXPECT_TRUE(end == ClassicHeaderEnd::Truncated || end == ClassicHeaderEnd::Damaged) << length << ": " << error;
        EXPECT_NE(error.find(" bytes"), std::string::npos) << error;
      } else if (static_cast<int64_t>(length) >= largestNeed(whole)) {
        EXPECT_EQ(end, ClassicHeaderEnd::Sound) << length;
      } else {
        ASSERT_EQ(end, ClassicHeaderEnd::Truncated) << length << ": " << error;
        EXPECT_EQ(error.rfind("x.nc is truncated: it holds " + std::to_string(length) + " bytes, ", 0), 0u) << error;
      }
    }
  }
  // The message names the variable that needs the most, and a record variable's records.
  const std::string bytes = readFile(writeLayout(kLayouts[1]));
  ClassicHeader header;
  std::string error;
  ASSERT_EQ(check(bytes.substr(0, bytes.size() * 6 / 10), header, error), ClassicHeaderEnd::Truncated);
  EXPECT_EQ(error, "x.nc is truncated: it holds " + std::to_string(bytes.size() * 6 / 10) +
                       " bytes, variable v needs " + std::to_string(largestNeed(header)) + " (14 records along time)");
}

// Big-endian 32-bit numbers at `at`, as the header holds them.
void put32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

TEST(ClassicHeader, DamagedHeadersAreRefusedWithWhatTheyClaim) {
  const std::string bytes = readFile(writeLayout(kLayouts[0]));
  // CDF-1: magic, records (4), the dimension tag (4) and count (4), the first name's length (4).
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    ClassicHeaderEnd end;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a dimension count", 12, 0x7fffffff, ClassicHeaderEnd::Damaged,
       "x.nc is a damaged netCDF file: its header claims 2147483647 dimensions, more than its " +
           std::to_string(bytes.size()) + " bytes can hold (at byte 16)"},
      {"a negative count", 12, 0x80000000u, ClassicHeaderEnd::Damaged,
       "x.nc is a damaged netCDF file: the number of dimensions is negative (at byte 16)"},
      {"a name's length", 16, 1000, ClassicHeaderEnd::Damaged,
       "x.nc is a damaged netCDF file: its header gives dimension 1 a name of 1000 characters, where names have 1 "
       "to 256 (at byte 20)"},
      {"the list tag", 8, 0x0b, ClassicHeaderEnd::Damaged,
       "x.nc is a damaged netCDF file: its header has the tag 11 where the list of dimensions (tag 10) or none (0) "
       "should begin (at byte 12)"},
      {"the record count", 4, 5, ClassicHeaderEnd::Sound, ""},  // no record dimension: nothing to hold
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string damaged = bytes;
    put32(damaged, c.at, c.value);
    ClassicHeader header;
    std::string error;
    EXPECT_EQ(check(damaged, header, error), c.end) << error;
    EXPECT_EQ(error, c.message);
  }
}

TEST(ClassicHeader, NoChangeOfTwoBytesMakesTheCheckReadPastTheFileOrTrustIt) {
  for (const Layout& layout : {kLayouts[1], kLayouts[5]}) {
    SCOPED_TRACE(layout.name);
    const std::string bytes = readFile(writeLayout(layout));
    ClassicHeader whole;
    std::string error;
    ASSERT_EQ(check(bytes, whole, error), ClassicHeaderEnd::Sound);
    std::mt19937 random(29);
    std::uniform_int_distribution<size_t> place(0, static_cast<size_t>(whole.headerEnd) - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    int sound = 0, refused = 0;
    for (int round = 0; round < 3000; ++round) {
      std::string damaged = bytes;
      for (int k = 0; k < 2; ++k) damaged[place(random)] = static_cast<char>(byte(random));
      ClassicHeader header;
      const ClassicHeaderEnd end = check(damaged, header, error);
      ASSERT_LE(header.read.size(), damaged.size());
      if (end == ClassicHeaderEnd::Sound) {
        ++sound;
        for (const ClassicVariable& v : header.variables) ASSERT_LE(v.neededEnd, static_cast<int64_t>(bytes.size()));
      } else if (end != ClassicHeaderEnd::NotClassic) {
        ++refused;
        EXPECT_FALSE(error.empty());
      }
    }
    EXPECT_GT(refused, 100);
    EXPECT_GT(sound, 100);  // changed names and attribute values are no damage the check can see
  }
}

}  // namespace
