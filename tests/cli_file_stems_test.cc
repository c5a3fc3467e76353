// Region names as people write them become file names that file systems and shells take as they are,
// today's names staying their own file names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/file_stems.h"

namespace {

TEST(FileStems, NamesBecomeSafeFileNames) {
  const struct {
    const char* name;
    const char* stem;
  } cases[] = {
      // Letters, digits, '_', '-' and '.' are their own stem, as ever.
      {"alps", "alps"},
      {"pt.1", "pt.1"},
      {"a__b", "a__b"},
      {"NEU", "NEU"},
      // Letters of any script stay; what a shell or a file system takes specially goes, a stretch of it
      // as one '_', none at the ends.
      {"Z\xc3\xbcrich", "Z\xc3\xbcrich"},
      {"Rio Ebro", "Rio_Ebro"},
      {"R\xc3\xad"
       "o Ebro (Espa\xc3\xb1"
       "a)",
       "R\xc3\xad"
       "o_Ebro_Espa\xc3\xb1"
       "a"},
      {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
      {"$(rm -rf ~)", "rm_-rf"},
      {"it's 'quoted' & `run`; #1", "it_s_quoted_run_1"},
      {"\xe6\x9d\xb1\xe4\xba\xac\xe3\x80\x80\xe9\x83\xbd",
       "\xe6\x9d\xb1\xe4\xba\xac_\xe9\x83\xbd"},  // an ideographic blank
      {"17", "17"},
      {"***", "region"},
      // A hidden file or an option's look is not made.
      {".hidden", "_hidden"},
      {"-x", "_x"},
  };
  for (const auto& c : cases) EXPECT_EQ(plainFileStem(c.name), c.stem) << c.name;
  // A long name is cut within 100 bytes, never inside a character.
  std::string longName;
  for (int i = 0; i < 60; ++i) longName += "\xc3\xa9";
  EXPECT_EQ(plainFileStem(longName), longName.substr(0, 100));
}

TEST(FileStems, ClashesAndReservedNamesTakeASuffix) {
  const std::vector<std::string> names = {"alps",
                                          "Alps",
                                          "Rio Ebro",
                                          "Rio/Ebro",
                                          "table",
                                          "Overview",
                                          "con.x",
                                          "a.mean",
                                          "a.Stats",
                                          "b.cells",
                                          "alps-2",
                                          "N\xc3\x89"
                                          "U",
                                          "n\xc3\xa9u"};
  const std::vector<std::string> stems = {"alps",
                                          "Alps-2",
                                          "Rio_Ebro",
                                          "Rio_Ebro-2",
                                          "table-2",
                                          "Overview-2",
                                          "con-2.x",
                                          "a.mean-2",
                                          "a.Stats-2",
                                          "b.cells-2",
                                          "alps-2-2",
                                          "N\xc3\x89"
                                          "U",
                                          "n\xc3\xa9u-2"};
  std::vector<Region> regions(names.size());
  for (size_t i = 0; i < names.size(); ++i) regions[i].name = names[i];
  assignFileStems(regions);
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(regions[i].fileStem, stems[i]) << names[i];
}

}  // namespace
