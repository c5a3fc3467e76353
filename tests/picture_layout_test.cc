// The pictures as a browser lays them out, from files of the real program: on the overview no name
// covers another, a marker or a tick label; on a region's page every text keeps its natural width,
// stays on the page and clear of the others, however long the region's name.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "picture_browser.h"
#include "support/command_run.h"
#include "support/extract_files.h"
#include "support/program_run.h"

using namespace picture_test;

namespace {

std::string sampleData() { return sharedSampleFile(1); }

// The SVG files of a run with `regions` (--box/--point arguments), in a fresh folder.
std::string runPictures(const std::vector<std::string>& regions, std::string& folder) {
  folder = makeProgramFolder();
  std::vector<std::string> arguments{"extract",  "--data", sampleData(), "--out",   folder,
                                     "--format", "svg",    "--quiet",    "--years", "1901"};
  arguments.insert(arguments.end(), regions.begin(), regions.end());
  const CommandRun run = runCommand(GRIDSIFTER_PROGRAM, arguments, folder);
  return run.exitStatus == 0 ? "" : run.err + run.out;
}

std::string describe(const DrawnBox& b) {
  return "'" + b.text + "' " + b.tag + " at " + std::to_string(b.left) + "," + std::to_string(b.top) + " .. " +
         std::to_string(b.right) + "," + std::to_string(b.bottom);
}

// A line of the map's title: the large text at the top of the page (15 pixels, the only text that
// high there).
bool isMapTitle(const DrawnBox& t) { return t.tag == "text" && t.bottom - t.top > 16 && t.top < 70; }

std::vector<std::string> point(const std::string& name, double lat, double lon) {
  return {"--point", name + "=" + std::to_string(lat) + "," + std::to_string(lon)};
}

TEST(OverviewLayout, NamesCoverNoOtherNameMarkerOrTickLabel) {
  if (!haveTool(kChromium)) GTEST_SKIP() << "chromium is missing (Debian package chromium): nothing to lay out with";
  // Thirty capitals of Europe, as close together as the overview's 2.4 pixels a degree make them.
  const struct {
    const char* name;
    double lat, lon;
  } europe[] = {{"lisbon", 38.72, -9.14},     {"madrid", 40.42, -3.70},    {"paris", 48.86, 2.35},
                {"london", 51.51, -0.13},     {"dublin", 53.35, -6.26},    {"brussels", 50.85, 4.35},
                {"amsterdam", 52.37, 4.90},   {"bern", 46.95, 7.45},       {"rome", 41.90, 12.50},
                {"vienna", 48.21, 16.37},     {"prague", 50.08, 14.44},    {"berlin", 52.52, 13.40},
                {"copenhagen", 55.68, 12.57}, {"oslo", 59.91, 10.75},      {"stockholm", 59.33, 18.07},
                {"helsinki", 60.17, 24.94},   {"tallinn", 59.44, 24.75},   {"riga", 56.95, 24.11},
                {"vilnius", 54.69, 25.28},    {"warsaw", 52.23, 21.01},    {"bratislava", 48.15, 17.11},
                {"budapest", 47.50, 19.04},   {"ljubljana", 46.06, 14.51}, {"zagreb", 45.81, 15.98},
                {"belgrade", 44.79, 20.45},   {"bucharest", 44.43, 26.10}, {"sofia", 42.70, 23.32},
                {"athens", 37.98, 23.73},     {"kyiv", 50.45, 30.52},      {"ankara", 39.93, 32.86}};
  std::vector<std::string> capitals;
  for (const auto& c : europe) {
    for (std::string& a : point(c.name, c.lat, c.lon)) capitals.push_back(std::move(a));
  }
  struct Case {
    const char* what;
    std::vector<std::string> regions;
  };
  const std::vector<Case> cases = {
      {"thirty capitals of Europe", capitals},
      {"the whole globe and points at its corners",
       {"--box", "globe=90,-90,180,-180", "--point", "ne=89.9,179.9", "--point", "sw=-89.9,-179.9", "--point",
        "nw=89.9,-179.9", "--point", "se=-89.9,179.9"}},
      {"boxes across the meridian, at the poles and a long name",
       {"--box", "pacific=20,-20,-160,160", "--box", "arctic=90,66.5,180,-180", "--box", "antarctic=-60,-90,180,-180",
        "--box", std::string(100, 'W') + "=10,0,10,0", "--point", "fiji=-17.7,178.1", "--point", "samoa=-13.8,-172.1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string folder;
    ASSERT_EQ(runPictures(c.regions, folder), "");
    const std::string svg = readFile(folder + "/overview.svg");
    EXPECT_EQ(svg.find("textLength"), std::string::npos);
    std::vector<DrawnBox> drawn;
    std::string error;
    ASSERT_TRUE(measureSvg(svg, folder, drawn, error)) << error;
    const double width = std::stod(svg.substr(svg.find("width=\"") + 7));
    const double height = std::stod(svg.substr(svg.find("height=\"") + 8));
    std::vector<DrawnBox> names, others;
    for (const DrawnBox& b : drawn) {
      if (b.group == "names" && b.fill == "#ffffff") continue;  // the halo under each name
      (b.group == "names" ? names : others).push_back(b);
    }
    EXPECT_EQ(names.size(), c.regions.size() / 2) << "every region named";
    for (size_t i = 0; i < names.size(); ++i) {
      const DrawnBox& n = names[i];
      EXPECT_TRUE(n.left >= 0 && n.top >= 0 && n.right <= width && n.bottom <= height) << describe(n);
      for (size_t k = i + 1; k < names.size(); ++k) {
        EXPECT_FALSE(boxesOverlap(n, names[k])) << describe(n) << " / " << describe(names[k]);
      }
      for (const DrawnBox& o : others) {
        EXPECT_FALSE(boxesOverlap(n, o)) << describe(n) << " / " << describe(o);
      }
    }
    std::filesystem::remove_all(folder);
  }
}

TEST(RegionPageLayout, TextsKeepTheirWidthOnThePageAndClearOfEachOther) {
  if (!haveTool(kChromium)) GTEST_SKIP() << "chromium is missing (Debian package chromium): nothing to lay out with";
  struct Case {
    std::string name;
    std::vector<std::string> region;  // after the name: "=..." of --box or --point
    size_t titleLines;                // of the map's title
  };
  const std::string wide(100, 'W');
  const std::string words = "Western_Equatorial_Highlands_and_the_Lake_Basin_Catchments-Upper_Reaches.1901-2016_v2";
  const std::vector<Case> cases = {
      {"a", {"--box", "a=45,30,20,-10"}, 1},
      {"alps", {"--point", "alps=47.37,8.54"}, 1},
      {wide, {"--box", wide + "=10,-10,-170,170"}, 3},  // the name alone is two lines wide
      {words, {"--point", words + "=0,-140"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string folder;
    ASSERT_EQ(runPictures(c.region, folder), "");
    const std::string svg = readFile(folder + "/" + c.name + ".svg");
    EXPECT_EQ(svg.find("textLength"), std::string::npos);
    EXPECT_EQ(svg.find("lengthAdjust"), std::string::npos);
    std::vector<DrawnBox> drawn;
    std::string error;
    ASSERT_TRUE(measureSvg(svg, folder, drawn, error)) << error;
    const double width = std::stod(svg.substr(svg.find("width=\"") + 7));
    const double height = std::stod(svg.substr(svg.find("height=\"") + 8));
    size_t titleLines = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
      const DrawnBox& t = drawn[i];
      if (t.tag != "text") continue;
      EXPECT_TRUE(t.left >= 0 && t.top >= 0 && t.right <= width && t.bottom <= height) << describe(t);
      for (size_t k = i + 1; k < drawn.size(); ++k) {
        if (drawn[k].tag == "text") {
          EXPECT_FALSE(boxesOverlap(t, drawn[k])) << describe(t) << " / " << describe(drawn[k]);
        }
      }
      if (isMapTitle(t)) ++titleLines;
    }
    EXPECT_EQ(titleLines, c.titleLines);
    // A short title is set at its natural width: far narrower than the page.
    if (c.titleLines == 1) {
      for (const DrawnBox& t : drawn) {
        if (isMapTitle(t)) {
          EXPECT_LT(t.right - t.left, 400) << describe(t);
        }
      }
    }
    std::filesystem::remove_all(folder);
  }
}

}  // namespace
