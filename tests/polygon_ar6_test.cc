// The built-in AR6 reference regions: all there, sound, and covering the cells their corners say.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "polygon/ar6_regions.h"
#include "polygon/cell_covers.h"
#include "polygon/shape_check.h"

namespace {

TEST(Ar6Regions, AllFortySixAreThereAndSound) {
  const std::vector<Ar6Region> regions = ar6Regions();
  ASSERT_EQ(regions.size(), 46u);
  EXPECT_EQ(regions.front().acronym, "GIC");
  EXPECT_EQ(regions.front().name, "Greenland/Iceland");
  EXPECT_EQ(regions.back().acronym, "WAN");
  std::set<std::string> acronyms;
  int land = 0, landOcean = 0;
  for (const Ar6Region& region : regions) {
    EXPECT_TRUE(acronyms.insert(region.acronym).second) << region.acronym;
    std::string problem;
    EXPECT_TRUE(checkShape(region.shape, problem)) << region.acronym << ": " << problem;
    land += region.kind == "Land";
    landOcean += region.kind == "Land-Ocean";
    EXPECT_EQ(region.shape.pieces.size(), region.acronym == "RAR" ? 2u : 1u) << region.acronym;
  }
  EXPECT_EQ(land, 43);
  EXPECT_EQ(landOcean, 3);
  for (const char* acronym : {"CAR", "MED", "SEA"}) EXPECT_EQ(findAr6Region(regions, acronym)->kind, "Land-Ocean");
}

TEST(Ar6Regions, RussianArcticIsOneRegionAcrossTheMeridian) {
  const std::vector<Ar6Region> regions = ar6Regions();
  const Ar6Region& rar = *findAr6Region(regions, "RAR");
  EXPECT_EQ(rar.name, "Russian-Arctic");
  const LonLatBox bounds = shapeBounds(rar.shape);
  EXPECT_DOUBLE_EQ(bounds.west, 40);
  EXPECT_DOUBLE_EQ(bounds.east, 192);
  EXPECT_DOUBLE_EQ(bounds.south, 65);
  EXPECT_DOUBLE_EQ(bounds.north, 82);
  // Its cells reach both ends of the 65 N row: 40 E .. 180 and -180 .. -168.
  std::set<int32_t> columns;
  for (const CellCover& c : cellCovers(rar.shape, globeGrid(0.5))) {
    if (c.row == 50) columns.insert(c.column);
  }
  EXPECT_EQ(columns.size(), 280u + 24u);
  EXPECT_EQ(*columns.begin(), 1);
  EXPECT_EQ(*columns.rbegin(), 720);
}

TEST(Ar6Regions, CoveredAreaIsTheRegionsArea) {
  const std::vector<Ar6Region> regions = ar6Regions();
  for (double step : {0.5, 2.5}) {
    for (const Ar6Region& region : regions) {
      double area = 0;
      for (const CellCover& c : cellCovers(region.shape, globeGrid(step))) area += c.cover * step * step;
      EXPECT_NEAR(area, shapeArea(region.shape), 1e-9 * shapeArea(region.shape)) << region.acronym << " at " << step;
    }
  }
}

TEST(Ar6Regions, NeighboursSplitTheCellsOnTheirBorder) {
  // N.Europe and West&Central-Europe together make the box -10 .. 40 x 45 .. 72.6, split along a
  // slanting line: each cell on it is shared out whole between them.
  const std::vector<Ar6Region> regions = ar6Regions();
  std::map<std::pair<int32_t, int32_t>, double> north;
  for (const CellCover& c : cellCovers(findAr6Region(regions, "NEU")->shape, globeGrid(0.5))) {
    north[{c.row, c.column}] = c.cover;
  }
  size_t shared = 0;
  for (const CellCover& c : cellCovers(findAr6Region(regions, "WCE")->shape, globeGrid(0.5))) {
    const auto found = north.find({c.row, c.column});
    if (found == north.end()) continue;
    ++shared;
    EXPECT_NEAR(found->second + c.cover, 1, 1e-12) << "row " << c.row << " column " << c.column;
  }
  // The border crosses 100 columns and 26.6 rows: one cell per column, and one more per row it enters.
  EXPECT_GE(shared, 100u);
  EXPECT_LE(shared, 100u + 28u);
}

TEST(Ar6Regions, RectangularRegionsCoverWholeCells) {
  const std::vector<Ar6Region> regions = ar6Regions();
  struct Case {
    const char* acronym;
    size_t cells;  // of the half-degree globe, all whole
  };
  for (const Case c : {Case{"MED", 100 * 30}, Case{"EEU", 40 * 40}, Case{"WSB", 60 * 40}, Case{"NES", 32 * 40}}) {
    const std::vector<CellCover> cells = cellCovers(findAr6Region(regions, c.acronym)->shape, globeGrid(0.5));
    EXPECT_EQ(cells.size(), c.cells) << c.acronym;
    for (const CellCover& cell : cells) ASSERT_EQ(cell.cover, 1.0) << c.acronym;
  }
  // East Antarctica reaches the pole: its southern rows are whole all the way round.
  const std::vector<CellCover> ean = cellCovers(findAr6Region(regions, "EAN")->shape, globeGrid(0.5));
  size_t polarRows = 0;
  for (const CellCover& cell : ean) polarRows += cell.row > (90 + 83) * 2 && cell.cover == 1.0;
  EXPECT_EQ(polarRows, 720u * 14);
}

// The partly covered cells of the half-degree globe as an independent exact-coverage tool counts them:
// NEN has 168, the 46 regions 4,079. Here the 46 count 4,078: the edge of RAR from -168,72.6 to
// -180,73.8 runs through the north-east corners of two cells (-177,73.5 and -172,73.0), which it
// leaves whole; a computation that finds the edge a rounding inside a cell there counts one more.
TEST(Ar6Regions, PartlyCoveredCellsAsAnExactCoverageToolCountsThem) {
  const std::vector<Ar6Region> regions = ar6Regions();
  std::map<std::string, size_t> partly;
  size_t all = 0;
  for (const Ar6Region& region : regions) {
    for (const CellCover& cell : cellCovers(region.shape, globeGrid(0.5))) partly[region.acronym] += cell.cover < 1.0;
    all += partly[region.acronym];
  }
  EXPECT_EQ(partly["NEN"], 168u);
  EXPECT_EQ(all, 4078u);
  // Whole cells are whole: no cover short of 1 by a rounding.
  for (const Ar6Region& region : regions) {
    for (const CellCover& cell : cellCovers(region.shape, globeGrid(0.5))) {
      ASSERT_FALSE(cell.cover < 1.0 && cell.cover > 1.0 - 1e-9)
          << region.acronym << " " << cell.row << " " << cell.column;
    }
  }
}

TEST(Ar6Regions, Selection) {
  std::vector<Ar6Region> chosen;
  std::string error;
  ASSERT_TRUE(selectAr6Regions("All", chosen, error)) << error;
  EXPECT_EQ(chosen.size(), 46u);
  ASSERT_TRUE(selectAr6Regions(" wce, NEU,rar ", chosen, error)) << error;
  ASSERT_EQ(chosen.size(), 3u);
  EXPECT_EQ(chosen[0].acronym, "WCE");
  EXPECT_EQ(chosen[1].acronym, "NEU");
  EXPECT_EQ(chosen[2].acronym, "RAR");

  struct Case {
    const char* list;
    const char* error;
  };
  for (const Case c :
       {Case{"NEU,XYZ", "unknown AR6 region 'XYZ'; the regions are GIC, NWN, NEN, "},
        Case{"NEU,neu", "AR6 region NEU is named twice"}, Case{"NEU,,WCE", "an empty AR6 region name in the list"},
        Case{"NEU,", "an empty AR6 region name in the list"}, Case{" ", "no AR6 region named"},
        Case{"NEU,all", "'all' names every AR6 region"}}) {
    EXPECT_FALSE(selectAr6Regions(c.list, chosen, error)) << c.list;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.list << " -> " << error;
  }
  EXPECT_FALSE(selectAr6Regions("RAR*", chosen, error));
  const std::string all = ar6Acronyms(ar6Regions());
  EXPECT_EQ(all.substr(0, 10), "GIC, NWN, ");
  EXPECT_EQ(all.substr(all.size() - 5), ", WAN");
  EXPECT_NE(error.find(all + ", or all"), std::string::npos);
}

}  // namespace
