// Polygon regions and the stats and cells files through the real program: the stats of every kind
// of region recomputed from its CSV and cells files, a polygon on cell edges giving the box's files,
// a region across the 180-degree meridian given three ways giving the same files, the AR6 regions
// credited, and every bad input a usage error that names the file, the feature and the fault.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/command_run.h"
#include "support/extract_files.h"
#include "support/file_contents.h"
#include "support/program_run.h"

namespace fs = std::filesystem;

namespace {

// Two years of the sample data with a missing month in a cell of the islands astride the meridian
// and one in Europe, made once for all tests of this process.
const std::string& sampleFile() {
  // The lambda runs only on the first call, and every later call returns the same path. An EXPECT
  // failure in building the file is therefore reported in whichever test first asks for the
  // sample.
  static const std::string path = [] {
    const std::string folder = makeProgramFolder();
    const std::string file = folder + "/sample.dat";
    EXPECT_TRUE(makeSampleFile(file, 2));
    // This missing month lies inside the isles polygon, and the one below lies inside the iberia
    // box. Their CSV rows then carry an empty value, which expectStatsOfCsvAndCells has to skip.
    markMonthMissing(file, 0, 4, 195, 719);  // -7.25, 179.25
    markMonthMissing(file, 1, 7, 95, 350);   // 42.75, -5.25
    return file;
  }();
  return path;
}

// makeProgramFolder leaves a gridsifter entry in the folder; the startup tests see it as the
// folder's only entry. Here it is removed, because extract runs GRIDSIFTER_PROGRAM and uses the
// folder only as the directory that relative paths such as "out" and "isles.geojson" resolve
// against.
std::string freshFolder() {
  const std::string folder = makeProgramFolder();
  fs::remove(folder + "/gridsifter");
  return folder;
}

// Every call reads the shared sample file. The test's own arguments follow "extract --data
// <sample>" in the order given.
CommandRun extract(const std::vector<std::string>& arguments, const std::string& folder) {
  std::vector<std::string> all{"extract", "--data", sampleFile()};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return runCommand(GRIDSIFTER_PROGRAM, all, folder);
}

// Splits each line at every comma, with no quoting. "a,b," gives "a", "b", "". An empty line gives
// one empty field, and empty text gives no rows.
std::vector<std::vector<std::string>> csvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
      const size_t comma = line.find(',', start);
      // The field runs from start to the comma, or to the end of the line when no comma is left.
      fields.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    rows.push_back(std::move(fields));
  }
  return rows;
}

// A GeoJSON file of one feature named `name` with `geometry`.
std::string feature(const std::string& name, const std::string& geometry) {
  return R"({"type": "FeatureCollection", "features": [{"type": "Feature", "properties": {"name": ")" + name +
         R"("}, "geometry": )" + geometry + "}]}";
}

// One month's sums over the cells that have a value. weighted is the sum of weight times value,
// weights is the sum of the weights, classes[b] is the weight falling in class b, and cells is the
// count.
struct MonthFigures {
  double weighted = 0, weights = 0;
  double classes[6] = {};
  int cells = 0;
};

// The stats file recomputed from the region's CSV file (its land cells' values) and its cells file
// (their weights), and held against the program's, figure by figure.
void expectStatsOfCsvAndCells(const std::string& folder, const std::string& name) {
  SCOPED_TRACE(name);
  std::map<std::pair<std::string, std::string>, double> weight;
  // Weights are keyed by the lon and lat text as written. The CSV file must therefore print each
  // cell's coordinates exactly as the cells file does.
  const auto cells = csvRows(readFile(folder + "/" + name + ".cells.csv"));
  ASSERT_FALSE(cells.empty());
  EXPECT_EQ(cells[0], (std::vector<std::string>{"lon", "lat", "cover", "weight"}));
  for (size_t i = 1; i < cells.size(); ++i) {
    const double cover = std::stod(cells[i][2]);
    EXPECT_TRUE(cover > 0 && cover <= 1) << cells[i][2];
    // The cover as computed, not rounded: the weight is the written cover times the cosine.
    EXPECT_DOUBLE_EQ(std::stod(cells[i][3]), cover * std::cos(std::stod(cells[i][1]) * std::numbers::pi / 180));
    weight[{cells[i][0], cells[i][1]}] = std::stod(cells[i][3]);
  }
  // January 1901 is 0 and December 1902 is 23, matching the 24 month rows of the stats file.
  std::map<int, MonthFigures> months;  // by (year - 1901) * 12 + month - 1
  // Every cell that appears in the CSV file, with or without a value; the bool is always true.
  std::map<std::pair<std::string, std::string>, bool> land;
  // Classes 0 to 2 take values at or below -4, -3 and -2; classes 3 to 5 take values at or above
  // 2, 3 and 4. For example, v = -3.5 adds its weight to classes 1 and 2 only.
  const double bounds[6] = {-4, -3, -2, 2, 3, 4};
  const auto rows = csvRows(readFile(folder + "/" + name + ".csv"));
  // Starts at 1 to pass over the header row.
  for (size_t i = 1; i < rows.size(); ++i) {
    const auto cell = std::make_pair(rows[i][0], rows[i][1]);
    ASSERT_TRUE(weight.count(cell)) << "a cell of the CSV that the cells file lacks: " << cell.first << ","
                                    << cell.second;
    land[cell] = true;
    // The month's entry is created even for a row without a value. A month whose every value is
    // missing thus keeps cells at 0.
    MonthFigures& m = months[(std::stoi(rows[i][2]) - 1901) * 12 + std::stoi(rows[i][3]) - 1];
    // A missing value, such as one marked in sampleFile, still makes the cell land, but it adds
    // nothing to the month's figures.
    if (rows[i].size() < 5 || rows[i][4].empty()) continue;
    const double v = std::stod(rows[i][4]);
    const double w = weight[cell];
    m.weighted += w * v;
    m.weights += w;
    for (int b = 0; b < 6; ++b) m.classes[b] += (b < 3 ? v <= bounds[b] : v >= bounds[b]) ? w : 0;
    ++m.cells;
  }
  // The total weight of the land cells. Column 9 is the share of it whose cells have a value that
  // month.
  double landWeight = 0;
  for (const auto& [cell, isLand] : land) landWeight += weight[cell];

  const auto stats = csvRows(readFile(folder + "/" + name + ".stats.csv"));
  // A header and 24 months of 11 columns each. Column 2 is the weighted mean, columns 3 to 8 are
  // class percentages, 9 is the coverage, and 10 is the cell count.
  ASSERT_EQ(stats.size(), 25u);
  for (size_t k = 0; k < 24; ++k) {
    const std::vector<std::string>& row = stats[k + 1];
    SCOPED_TRACE(std::to_string(k));
    ASSERT_EQ(row.size(), 11u);
    const MonthFigures& m = months[static_cast<int>(k)];
    EXPECT_EQ(std::stoi(row[10]), m.cells);
    // A month with no value leaves the mean, the six classes and the coverage empty, as columns 2
    // to 8 show.
    if (m.cells == 0) {
      for (int f = 2; f < 9; ++f) EXPECT_EQ(row[f], "");
      continue;
    }
    // The tolerances allow for rounding in the written figures; the recomputation is exact
    // arithmetic on the printed values.
    EXPECT_NEAR(std::stod(row[2]), m.weighted / m.weights, 1e-12);
    for (int b = 0; b < 6; ++b) EXPECT_NEAR(std::stod(row[3 + b]), 100 * m.classes[b] / m.weights, 1e-9);
    EXPECT_NEAR(std::stod(row[9]), 100 * m.weights / landWeight, 1e-9);
  }
}

TEST(PolygonExtract, StatsOfEveryKindOfRegionAreItsCsvAndCellsFiles) {
  const std::string folder = freshFolder();
  // A quadrilateral across the meridian whose edges cut cells, over the islands there.
  writeFile(
      folder + "/isles.geojson",
      feature(
          "isles",
          R"({"type": "Polygon", "coordinates": [[[174.3, -4.1], [185.7, -2.9], [184.2, -12.3], [175.1, -11.4], [174.3, -4.1]]]})"));
  // One region of each kind (polygon, box and point) in a single run, each checked the same way
  // below.
  const CommandRun run = extract({"--out", "out", "--years", "1901-1902", "--format", "csv,stats,cells", "--polygons",
                                  "isles.geojson", "--box", "iberia=44,36,3,-10", "--point", "madrid=40.4,-3.7"},
                                 folder);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  for (const char* name : {"isles", "iberia", "madrid"}) expectStatsOfCsvAndCells(folder + "/out", name);
  // The polygon's cells are the cells it overlaps, some of them partly.
  const auto cells = csvRows(readFile(folder + "/out/isles.cells.csv"));
  int partly = 0;
  // Counts the cells whose cover is below 1, meaning cells that a polygon edge cuts.
  for (size_t i = 1; i < cells.size(); ++i) partly += std::stod(cells[i][2]) < 1 ? 1 : 0;
  EXPECT_GT(partly, 10);
  // The count the program prints is the number of cells-file rows without the header.
  EXPECT_NE(run.out.find("isles: " + std::to_string(cells.size() - 1) + " cells defined"), std::string::npos)
      << run.out;
}

TEST(PolygonExtract, PolygonOnCellEdgesGivesTheBoxsFiles) {
  // The box takes the cells whose centres it holds; the polygon of the same edges overlaps exactly
  // those, each whole: the same files, the weighted figures included.
  const std::string folder = freshFolder();
  writeFile(
      folder + "/b.geojson",
      feature("b", R"({"type": "Polygon", "coordinates": [[[-10, 30], [20, 30], [20, 45], [-10, 45], [-10, 30]]]})"));
  const std::vector<std::string> formats{"--years", "1901-1902", "--format", "tsf,xy,csv,mean,stats,cells"};
  // The box is written north, south, east, west: 45, 30, 20, -10 are the polygon's edges.
  std::vector<std::string> box{"--out", "box", "--box", "b=45,30,20,-10"};
  std::vector<std::string> polygon{"--out", "polygon", "--polygons", "b.geojson"};
  box.insert(box.end(), formats.begin(), formats.end());
  polygon.insert(polygon.end(), formats.begin(), formats.end());
  const CommandRun boxRun = extract(box, folder);
  const CommandRun polygonRun = extract(polygon, folder);
  ASSERT_EQ(boxRun.exitStatus, 0) << boxRun.err;
  ASSERT_EQ(polygonRun.exitStatus, 0) << polygonRun.err;
  // Even the console reports must match, not only the files.
  EXPECT_EQ(boxRun.out, polygonRun.out);
  for (const char* suffix : {".TSF", ".XY", ".csv", ".mean.csv", ".stats.csv", ".cells.csv"}) {
    EXPECT_EQ(readFile(folder + "/box/b" + suffix), readFile(folder + "/polygon/b" + suffix)) << suffix;
  }
}

// The first way runs past 180 east, and the second is the same ring shifted by -360. The third
// splits it at ±180. For the edge from (174.3, -4.1) to (185.7, -2.9), 180 lies halfway, so the
// latitude there is -4.1 + 0.5 × 1.2 = -3.5.
TEST(PolygonExtract, AcrossTheMeridianEveryWayGivesTheSameFiles) {
  // One quadrilateral; its edges cross the meridian at -3.5 and -11.5.
  const std::vector<std::string> geometries = {
      R"({"type": "Polygon", "coordinates": [[[174.3, -4.1], [185.7, -2.9], [184.2, -12.3], [175.8, -10.7], [174.3, -4.1]]]})",
      R"({"type": "Polygon", "coordinates": [[[-185.7, -4.1], [-174.3, -2.9], [-175.8, -12.3], [-184.2, -10.7], [-185.7, -4.1]]]})",
      R"({"type": "MultiPolygon", "coordinates": [
          [[[174.3, -4.1], [180, -3.5], [180, -11.5], [175.8, -10.7], [174.3, -4.1]]],
          [[[-180, -3.5], [-174.3, -2.9], [-175.8, -12.3], [-180, -11.5], [-180, -3.5]]]]})",
  };
  std::vector<std::string> folders;
  for (const std::string& geometry : geometries) {
    // Each way gets its own folder under the same region name, so the output file names match
    // across ways.
    folders.push_back(freshFolder());
    writeFile(folders.back() + "/isles.geojson", feature("isles", geometry));
    const CommandRun run = extract({"--out", "out", "--years", "1901-1902", "--format", "tsf,xy,csv,mean,stats,cells",
                                    "--polygons", "isles.geojson"},
                                   folders.back());
    ASSERT_EQ(run.exitStatus, 0) << geometry << run.err;
  }
  // Guards the comparisons below from passing on empty files.
  EXPECT_FALSE(readFile(folders[0] + "/out/isles.TSF").empty());
  for (size_t i = 1; i < folders.size(); ++i) {
    for (const char* suffix : {".TSF", ".XY", ".csv", ".mean.csv", ".stats.csv", ".cells.csv"}) {
      EXPECT_EQ(readFile(folders[0] + "/out/isles" + suffix), readFile(folders[i] + "/out/isles" + suffix))
          << "way " << i + 1 << ", " << suffix;
    }
  }
}

// The netCDF file lays out the frame of the polygon's cells: values for its land cells with a cover
// above 0 and the fill value elsewhere, land beside the polygon included; and it says where the
// polygon came from.
TEST(PolygonExtract, NetcdfHoldsTheCoveredLandCellsAndTheSource) {
  // Only ncdump can show the file's values, so the test is skipped without it.
  if (access("/usr/bin/ncdump", X_OK) != 0) GTEST_SKIP() << "ncdump is missing (Debian package netcdf-bin)";
  const std::string folder = freshFolder();
  writeFile(
      folder + "/isles.geojson",
      feature(
          "isles",
          R"({"type": "Polygon", "coordinates": [[[174.3, -4.1], [185.7, -2.9], [184.2, -12.3], [175.8, -10.7], [174.3, -4.1]]]})"));
  const CommandRun run =
      extract({"--out", "out", "--years", "1901", "--format", "csv,nc", "--polygons", "isles.geojson"}, folder);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const CommandRun dump = runCommand("/usr/bin/ncdump", {"-v", "scpdsi", "out/isles.nc"}, folder);
  ASSERT_EQ(dump.exitStatus, 0) << dump.err;
  // The bounds are those of the ring's corners: north is the largest latitude, -2.9. East stays
  // 185.7, past 180, rather than being wrapped.
  for (const char* attribute : {":region_source = \"feature 1 of isles.geojson\" ;", ":region_north = -2.9 ;",
                                ":region_west = 174.3 ;", ":region_east = 185.7 ;"}) {
    EXPECT_NE(dump.out.find(attribute), std::string::npos) << attribute << "\n" << dump.out;
  }
  // Every value the CSV holds, and nothing else.
  const std::string data = dump.out.substr(dump.out.find("scpdsi =") + 8);
  int numbers = 0;
  std::istringstream values(data);
  // Each word of the data, without its trailing comma or semicolon, is counted as one value. "_"
  // marks a fill value in ncdump's output, and "}" closes the section.
  for (std::string word; values >> word;) {
    while (!word.empty() && (word.back() == ',' || word.back() == ';')) word.pop_back();
    if (!word.empty() && word != "_" && word != "}") ++numbers;
  }
  int rows = 0;
  // Only CSV rows with a value count, the header excluded.
  for (const auto& row : csvRows(readFile(folder + "/out/isles.csv")))
    rows += row.size() == 5 && !row[4].empty() && row[0] != "lon" ? 1 : 0;
  EXPECT_GT(rows, 0);
  // Equal counts mean each CSV value appears once in the file and every other position holds the
  // fill value.
  EXPECT_EQ(numbers, rows);
}

TEST(PolygonExtract, Ar6RunsCreditThePaper) {
  const std::string folder = freshFolder();
  // The region codes are given in lower case. The console report names them in upper case and
  // starts with the first one given.
  const CommandRun run = extract({"--out", "out", "--years", "1901", "--format", "stats", "--ar6", "rar,NZ"}, folder);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, 5), "RAR: ");
  const std::string manifest = readFile(folder + "/out/manifest.json");
  // The credit is matched with its exact layout and indentation in the manifest.
  EXPECT_NE(manifest.find("\"credits\": [\n    \"IPCC AR6 reference regions: Iturbide et al. (2020), Earth System "
                          "Science Data 12, 2959-2970, doi:10.5194/essd-12-2959-2020 (CC BY 4.0)\"\n  ]"),
            std::string::npos)
      << manifest;
  EXPECT_NE(manifest.find("\"ar6\": \"RAR\",\n        \"ar6_name\": \"Russian-Arctic\""), std::string::npos)
      << manifest;
  // Found anywhere in the manifest, so it shows that at least one of the two regions is marked as
  // crossing.
  EXPECT_NE(manifest.find("\"crosses_date_line\": true"), std::string::npos);
  // A run without them owes nobody.
  const CommandRun box = extract({"--out", "box", "--years", "1901", "--box", "b=45,30,20,-10"}, folder);
  ASSERT_EQ(box.exitStatus, 0) << box.err;
  EXPECT_EQ(readFile(folder + "/box/manifest.json").find("credits"), std::string::npos);
}

TEST(PolygonExtract, BadInputNamesTheFileTheFeatureAndTheFault) {
  const std::string square = R"({"type": "Polygon", "coordinates": [[[0, 0], [1, 0], [1, 1], [0, 1], [0, 0]]]})";
  // One bad input, and the part of the error message it must produce.
  struct Case {
    const char* what;
    std::string file;  // written as in.geojson; empty: none
    std::vector<std::string> arguments;
    std::string message;  // after "gridsifter extract: "
  };
  // Each message is matched as a substring, so some cases give only a telling part. The long name
  // shows its first 20 characters and "...", being 101 characters against the limit of 100. The
  // bow tie's diagonals cross at 1,1. The "two corners" ring has only (0,0) and (1,1).
  const std::vector<Case> cases = {
      {"JSON",
       "{\"type\": \"FeatureCollection\",\n  \"features\": [}",
       {"--polygons", "in.geojson"},
       "--polygons 'in.geojson': line 2, column 16: syntax error"},
      {"no name",
       R"({"type": "Feature", "properties": {"id": 7}, "geometry": )" + square + "}",
       {"--polygons", "in.geojson"},
       "--polygons 'in.geojson': feature 1 (features count from 1): has no property 'name'; --name-field names the "
       "property that names the regions"},
      {"another name field",
       R"({"type": "Feature", "properties": {"name": "x"}, "geometry": )" + square + "}",
       {"--polygons", "in.geojson", "--name-field", "NAME"},
       "--polygons 'in.geojson': feature 1 (features count from 1): has no property 'NAME'"},
      {"a name against the rules",
       feature("Rhine\\u0007basin", square),
       {"--polygons", "in.geojson"},
       "--polygons 'in.geojson': feature 1 ('Rhine\\x07basin'; features count from 1): name 'Rhine\\x07basin' holds "
       "a control character"},
      {"a name too long",
       feature(std::string(101, 'x'), square),
       {"--polygons", "in.geojson"},
       "name 'xxxxxxxxxxxxxxxxxxxx'... has 101 characters; at most 100 are allowed"},
      {"a point",
       feature("p", R"({"type": "Point", "coordinates": [1, 2]})"),
       {"--polygons", "in.geojson"},
       "--polygons 'in.geojson': feature 1 ('p'; features count from 1): a Point, not a Polygon or MultiPolygon"},
      {"two corners",
       feature("t", R"({"type": "Polygon", "coordinates": [[[0, 0], [1, 1], [0, 0], [0, 0]]]})"),
       {"--polygons", "in.geojson"},
       "--polygons 'in.geojson': feature 1 ('t'; features count from 1): the outer ring of polygon 1 has fewer than 3 "
       "distinct corners"},
      {"a bow tie",
       feature("bow", R"({"type": "Polygon", "coordinates": [[[0, 0], [2, 2], [2, 0], [0, 2], [0, 0]]]})"),
       {"--polygons", "in.geojson"},
       "--polygons 'in.geojson': feature 1 ('bow'; features count from 1): the outer ring of polygon 1 crosses or "
       "touches itself near 1,1"},
      {"a name twice",
       R"({"type": "FeatureCollection", "features": [{"type": "Feature", "properties": {"name": "a"}, "geometry": )" +
           square + R"(}, {"type": "Feature", "properties": {"name": "a"}, "geometry": )" + square + "}]}",
       {"--polygons", "in.geojson"},
       "--polygons 'in.geojson': feature 2 ('a'; features count from 1): name 'a' is given twice: first at "
       "--polygons 'in.geojson' feature 1"},
      {"no feature",
       R"({"type": "FeatureCollection", "features": []})",
       {"--polygons", "in.geojson"},
       "--polygons 'in.geojson': the file holds no feature"},
      {"no file",
       "",
       {"--polygons", "missing.geojson"},
       "--polygons 'missing.geojson': cannot read it: No such file or directory"},
      {"too small",
       feature("far", R"({"type": "Polygon", "coordinates": [[[0, 0], [1e-6, 0], [0, 1e-6], [0, 0]]]})"),
       {"--polygons", "in.geojson"},
       "in.geojson feature 1 far: the polygon overlaps no cell of the data's grid"},
      {"an unknown AR6 region",
       "",
       {"--ar6", "NEU,XYZ"},
       "--ar6 'NEU,XYZ': unknown AR6 region 'XYZ'; the regions are GIC"},
      {"an AR6 name taken",
       "",
       {"--box", "NEU=60,50,20,10", "--ar6", "neu"},
       "--ar6 'neu': name 'NEU' is given twice: first at --box 'NEU=60,50,20,10'"},
  };
  // Each case runs in a fresh folder so that no earlier case's out folder or file can affect it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = freshFolder();
    if (!c.file.empty()) writeFile(folder + "/in.geojson", c.file);
    std::vector<std::string> arguments{"--out", "out"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const CommandRun run = extract(arguments, folder);
    EXPECT_EQ(run.exitStatus, 1);
    // rfind(..., 0) == 0 tests that stderr starts with the prefix.
    EXPECT_EQ(run.err.rfind("gridsifter extract: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    // No out folder is created, so a bad input fails before anything is written.
    EXPECT_FALSE(fileExists(folder + "/out"));
  }
}

// A bare geometry has no properties: the region is named after its file.
TEST(PolygonExtract, ABareGeometryIsNamedAfterItsFile) {
  const std::string folder = freshFolder();
  const std::string square = R"({"type": "Polygon", "coordinates": [[[0, 40], [1, 40], [1, 41], [0, 41], [0, 40]]]})";
  // Both the .geojson and the .json extensions are dropped from the name, and a space in the file
  // name is kept.
  writeFile(folder + "/rhine.geojson", square);
  writeFile(folder + "/rhine basin.json", square);
  const CommandRun named = extract({"--dry-run", "--polygons", "rhine.geojson"}, folder);
  EXPECT_EQ(named.exitStatus, 0) << named.err;
  // Latitudes 40 to 41 hold the centres 40.75 and 40.25. With row = (90.25 - latitude) / 0.5,
  // these are rows 99 and 100.
  EXPECT_EQ(named.out.rfind("rhine: polygon, feature 1 of rhine.geojson: rows 99-100", 0), 0u) << named.out;
  const CommandRun spaced = extract({"--dry-run", "--polygons", "rhine basin.json"}, folder);
  EXPECT_EQ(spaced.exitStatus, 0) << spaced.err;
  EXPECT_EQ(spaced.out.rfind("rhine basin: polygon, feature 1 of rhine basin.json: rows 99-100", 0), 0u) << spaced.out;
}

// The --name-field option holds whether it comes before or after --polygons, and in both the
// separate and the "=" form.
TEST(PolygonExtract, NameFieldCountsWhereverItStands) {
  const std::string folder = freshFolder();
  writeFile(
      folder + "/in.geojson",
      R"({"type": "Feature", "properties": {"NAME": "tile"}, "geometry": {"type": "Polygon", "coordinates": [[[0, 40], [1, 40], [1, 41], [0, 40]]]}})");
  for (const std::vector<std::string>& order :
       {std::vector<std::string>{"--name-field", "NAME", "--polygons", "in.geojson"},
        std::vector<std::string>{"--polygons", "in.geojson", "--name-field=NAME"}}) {
    std::vector<std::string> arguments{"--dry-run"};
    arguments.insert(arguments.end(), order.begin(), order.end());
    const CommandRun run = extract(arguments, folder);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out.rfind("tile: polygon, feature 1 of in.geojson: rows 99-100", 0), 0u) << run.out;
  }
}

}  // namespace
