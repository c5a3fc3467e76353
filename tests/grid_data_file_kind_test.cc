// A data file told by its first bytes: text, netCDF in every format, gzip, anything else.
#include <gtest/gtest.h>

#include <string>

#include "grid/data_file_kind.h"

namespace {

// Returns size zero bytes with bytes written at offset, so at(512, kHdf5, 4096) has the signature
// at bytes 512 to 519 of 4096.
std::string at(size_t offset, const std::string& bytes, size_t size) {
  std::string head(size, '\0');
  head.replace(offset, bytes.size(), bytes);
  return head;
}

// The length is given explicitly, so the string holds exactly these eight bytes.
const std::string kHdf5("\x89HDF\r\n\x1a\n", 8);

TEST(DataFileKind, EveryKindByItsFirstBytes) {
  // 720 six-character fields, with "  1.23" where c is a multiple of 3 and "-99.99" elsewhere,
  // then a line feed: 4321 bytes.
  const std::string record = [] {
    std::string r;
    for (int c = 0; c < 720; ++c) r += c % 3 ? "-99.99" : "  1.23";
    return r + "\n";
  }();
  // The HDF5 signature counts as netCDF at offset 0 and at user-block ends 512 and 2048, but not
  // at 700. At 512 cut to 516 bytes, only four of its bytes remain. An unknown CDF version byte,
  // all zeros and a picture are Other. Empty input is Text.
  const struct {
    const char* name;
    std::string head;
    DataFileKind kind;
  } cases[] = {
      {"classic", std::string("CDF\x01\0\0\0\x18", 8), DataFileKind::Netcdf},
      {"64-bit offset", std::string("CDF\x02", 4), DataFileKind::Netcdf},
      {"CDF5", std::string("CDF\x05\0\0", 6), DataFileKind::Netcdf},
      {"CDF of an unknown version", std::string("CDF\x03\0\0", 6), DataFileKind::Other},
      {"HDF5", kHdf5 + std::string(100, '\0'), DataFileKind::Netcdf},
      {"HDF5 behind a 512-byte user block", at(512, kHdf5, 4096), DataFileKind::Netcdf},
      {"HDF5 behind a 2048-byte user block", at(2048, kHdf5, 4096), DataFileKind::Netcdf},
      {"HDF5 signature where no user block ends", at(700, kHdf5, 4096), DataFileKind::Other},
      {"HDF5 signature beyond the bytes given", at(512, kHdf5, 1024).substr(0, 516), DataFileKind::Other},
      {"gzip", std::string("\x1f\x8b\x08\0", 4), DataFileKind::Gzip},
      {"a text record", record + record, DataFileKind::Text},
      {"the start of a text record", "-99.99-99.99  1", DataFileKind::Text},
      // Text that does not read as data is the reader's to report, with its record and column.
      {"text with a letter in its first record", "-99.99 x1.23", DataFileKind::Text},
      {"text whose first field is not f6.2", "-9.99 -99.99", DataFileKind::Text},
      {"a CSV file", "name,north,south\n", DataFileKind::Text},
      {"nothing", "", DataFileKind::Text},
      {"zeros", std::string(64, '\0'), DataFileKind::Other},
      {"a picture", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR", DataFileKind::Other},
      {"a tab-separated text", "1\t2\r\n", DataFileKind::Text},
  };
  // The cast is needed because the sniffer takes unsigned bytes. The case name labels a failing
  // expectation.
  for (const auto& c : cases) {
    EXPECT_EQ(sniffDataFile(reinterpret_cast<const unsigned char*>(c.head.data()), c.head.size()), c.kind) << c.name;
  }
}

// Only the two kinds the reader refuses have a message; nullptr means there is nothing to report.
TEST(DataFileKind, ProblemsNameWhatToDo) {
  EXPECT_STREQ(dataFileKindProblem(DataFileKind::Gzip), "is gzip-compressed: gunzip it first");
  EXPECT_STREQ(dataFileKindProblem(DataFileKind::Other), "is neither the fixed-width text data file nor a netCDF file");
  EXPECT_EQ(dataFileKindProblem(DataFileKind::Text), nullptr);
  EXPECT_EQ(dataFileKindProblem(DataFileKind::Netcdf), nullptr);
}

// The third field says whether the bytes are the whole file. Empty bytes are Empty only when
// whole, and MayBeData when more may follow. The first line is kept without its line feed, but
// with any carriage return and byte order mark, and is cut to kShownLineLength. It stays empty for
// MayBeData and Empty.
TEST(DataFileKind, AFirstLineThatNoRecordCouldBeNamesTheTextFile) {
  const std::string record = std::string(719 * 6, ' ') + " -1.5E" + "\n";
  const struct {
    const char* name;
    std::string head;
    bool wholeFile;
    TextHead kind;
    std::string firstLine;
  } cases[] = {
      {"a record", record + record, false, TextHead::MayBeData, ""},
      {"the start of a record", "-99.99  NaN  INF", false, TextHead::MayBeData, ""},
      {"a record cut short, then a blank line", "  1.23\n\n", true, TextHead::MayBeData, ""},
      {"nothing at all", "", true, TextHead::Empty, ""},
      {"nothing read yet", "", false, TextHead::MayBeData, ""},
      {"a regions file", "name,north,south,east,west\nalps,48,43.5,16,5\n", true, TextHead::Csv,
       "name,north,south,east,west"},
      {"a CSV file with a byte order mark", "\xEF\xBB\xBFname,lat,lon\r\n", true, TextHead::Csv,
       "\xEF\xBB\xBFname,lat,lon\r"},
      {"GeoJSON", "  {\"type\": \"FeatureCollection\"}", true, TextHead::Json, "  {\"type\": \"FeatureCollection\"}"},
      {"words", "scPDSI data\n", true, TextHead::OtherText, "scPDSI data"},
      {"a long line", std::string(100, 'x'), false, TextHead::OtherText, std::string(kShownLineLength, 'x')},
  };
  for (const auto& c : cases) {
    const TextHeadVerdict verdict =
        judgeTextHead(reinterpret_cast<const unsigned char*>(c.head.data()), c.head.size(), c.wholeFile);
    EXPECT_EQ(verdict.kind, c.kind) << c.name;
    EXPECT_EQ(verdict.firstLine, c.firstLine) << c.name;
  }
}

}  // namespace
