// manifest.json: valid JSON, read back by an independent parser, for plain runs and hostile text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "support/file_contents.h"
#include "support/shell_tools.h"
#include "support/temp_path.h"
#include "writers/manifest.h"

namespace {

// Every value of the JSON file as python's parser reads it, one "a.b.0.c=VALUE" line each in the
// file's order, strings as python writes them back (non-ASCII kept as UTF-8).
constexpr const char* kFlatten = R"(
import json, sys
data = json.load(open(sys.argv[1], encoding='utf-8'))
def walk(path, v):
    if isinstance(v, dict):
        for k in v: walk(path + [k], v[k])
    elif isinstance(v, list):
        if not v: print('.'.join(path) + '=[]')
        for i, x in enumerate(v): walk(path + [str(i)], x)
    else:
        print('.'.join(path) + '=' + json.dumps(v, ensure_ascii=False))
walk([], data)
)";

// python3's reading of the file, or the reason it failed.
std::string flatten(const std::string& jsonPath) {
  const std::string script = tempPath("flatten.py");
  writeFile(script, kFlatten);
  // Standard error is merged into the captured output, so if python fails to parse the file, its
  // error text becomes the returned string and shows up in the failed comparison.
  const std::string out = runShell(std::string(kPython) + " " + script + " " + jsonPath + " 2>&1").out;
  std::remove(script.c_str());
  return out;
}

// Four regions, each with a shape the writer must handle: a box, a point with a chosen cell, a
// point with no cell and a warning, and a box split across the date line.
Manifest sampleManifest() {
  Manifest m;
  m.version = "1.1.0";
  m.commandLine = "./gridsifter extract --box alps=48.1,43.5,16,5.2 --regions pts.csv";
  m.dataPath = "scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new";
  m.dataSize = 2165339520;  // beyond 32 bits
  m.dataModified = "2017-06-30T12:00:00Z";
  m.yrmin = 1901;
  m.yrmax = 2016;
  ManifestRegion alps;
  alps.name = "Alps (west)";
  alps.fileStem = "Alps_(west)";
  alps.kind = "box";
  alps.input = {{"north", 48.1f, true}, {"south", 43.5f, true}, {"east", 16.0f, true}, {"west", 5.2f, true}};
  alps.rowFirst = 84;
  alps.rowLast = 93;
  alps.colFirst = 371;
  alps.colLast = 392;
  alps.cellsDefined = 220;
  alps.cellsSaved = 198;
  alps.outsideShare = 0.25;
  // The last size, like the data file's, is too large for 32 bits, and the expected output keeps
  // all its digits.
  alps.files = {{"alps.TSF", 1234567}, {"alps.XY", 8118}, {"alps.csv", 9876543210}};
  ManifestRegion point;
  point.name = "pt.1";
  point.fileStem = "pt.1";
  point.kind = "point";
  point.input = {{"lat", 51.477928, false}, {"lon", -0.001545, false}};
  point.rowFirst = point.rowLast = 78;
  point.colFirst = point.colLast = 360;
  point.cellsDefined = point.cellsSaved = 1;
  point.choosesCell = true;
  // These five values come back as cell.row, cell.column, cell.lon, cell.lat and cell.distance_km,
  // in that order.
  point.chosen = ChosenCell{78, 360, -0.25f, 51.25f, 29.60112843};
  point.files = {{"pt.1.TSF", 9000}};
  ManifestRegion sea;
  sea.name = "sea-pt";
  sea.fileStem = "sea-pt";
  sea.kind = "point";
  // The expected output reads this longitude back as 1e-07, so very small inputs must survive in
  // exponent form.
  sea.input = {{"lat", -0.1, false}, {"lon", 1e-7, false}};
  sea.choosesCell = true;
  // This region has no window, counts or files, so the expected output shows zeros, cell=null and
  // files=[].
  sea.warning = "sea-pt has no land cell within 111.2 km of the point";
  ManifestRegion pacific;
  pacific.name = "pacific";
  pacific.fileStem = "pacific";
  pacific.kind = "box";
  pacific.input = {{"north", 10, true}, {"south", -10, true}, {"east", -170, true}, {"west", 170, true}};
  pacific.rowFirst = 161;
  pacific.rowLast = 200;
  pacific.colFirst = 1;
  pacific.colLast = 20;
  // The second column span lies at the grid's other edge, and only this region expects
  // crosses_date_line=true. cells_saved is never set here, so it reads back as 0.
  pacific.colFirst2 = 701;
  pacific.colLast2 = 720;
  pacific.crossesDateLine = true;
  pacific.cellsDefined = 1600;
  m.regions = {alps, point, sea, pacific};
  m.files = {{"table.csv", 42}, {"overview.svg", 1234}};
  return m;
}

TEST(Manifest, ParsesAndHoldsTheRunsValues) {
  // A missing python skips the test rather than failing it, because the file can only be checked
  // by parsing it.
  if (!haveTool(kPython)) GTEST_SKIP() << kPython << " is missing: the JSON is not checked";
  const std::string path = tempPath("plain.json");
  std::string error;
  ASSERT_TRUE(writeManifest(sampleManifest(), path, error)) << error;
  const std::string text = readFile(path);
  // The file must start at offset 0 with a program key, which the manifest's fields do not set,
  // and the version must follow it.
  EXPECT_EQ(0u, text.find("{\n  \"program\": \"gridsifter\",\n  \"version\": \"1.1.0\",\n")) << text;
  // The region object sits three levels deep, so its opening brace has four spaces of indent and
  // its keys six.
  EXPECT_NE(std::string::npos, text.find("\n    {\n      \"name\": \"Alps (west)\",\n")) << "two blanks a level";
  // Python's dicts keep the file's key order, so this comparison also checks the order of keys.
  // The window always gives all seven fields. cell appears only for regions that choose a cell,
  // and outside_share and warning appear only where a region sets them.
  EXPECT_EQ(
      "program=\"gridsifter\"\n"
      "version=\"1.1.0\"\n"
      "command_line=\"./gridsifter extract --box alps=48.1,43.5,16,5.2 --regions pts.csv\"\n"
      "data_file.path=\"scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new\"\n"
      "data_file.size=2165339520\n"
      "data_file.modified=\"2017-06-30T12:00:00Z\"\n"
      "span.first_year=1901\n"
      "span.last_year=2016\n"
      "regions.0.name=\"Alps (west)\"\n"
      "regions.0.file_stem=\"Alps_(west)\"\n"
      "regions.0.kind=\"box\"\n"
      "regions.0.input.north=48.1\n"
      "regions.0.input.south=43.5\n"
      "regions.0.input.east=16\n"
      "regions.0.input.west=5.2\n"
      "regions.0.window.row_first=84\n"
      "regions.0.window.row_last=93\n"
      "regions.0.window.col_first=371\n"
      "regions.0.window.col_last=392\n"
      "regions.0.window.col_first2=0\n"
      "regions.0.window.col_last2=0\n"
      "regions.0.window.crosses_date_line=false\n"
      "regions.0.cells_defined=220\n"
      "regions.0.cells_saved=198\n"
      "regions.0.outside_share=0.25\n"
      "regions.0.files.0.name=\"alps.TSF\"\n"
      "regions.0.files.0.size=1234567\n"
      "regions.0.files.1.name=\"alps.XY\"\n"
      "regions.0.files.1.size=8118\n"
      "regions.0.files.2.name=\"alps.csv\"\n"
      "regions.0.files.2.size=9876543210\n"
      "regions.1.name=\"pt.1\"\n"
      "regions.1.file_stem=\"pt.1\"\n"
      "regions.1.kind=\"point\"\n"
      "regions.1.input.lat=51.477928\n"
      "regions.1.input.lon=-0.001545\n"
      "regions.1.window.row_first=78\n"
      "regions.1.window.row_last=78\n"
      "regions.1.window.col_first=360\n"
      "regions.1.window.col_last=360\n"
      "regions.1.window.col_first2=0\n"
      "regions.1.window.col_last2=0\n"
      "regions.1.window.crosses_date_line=false\n"
      "regions.1.cells_defined=1\n"
      "regions.1.cells_saved=1\n"
      "regions.1.cell.row=78\n"
      "regions.1.cell.column=360\n"
      "regions.1.cell.lon=-0.25\n"
      "regions.1.cell.lat=51.25\n"
      "regions.1.cell.distance_km=29.60112843\n"
      "regions.1.files.0.name=\"pt.1.TSF\"\n"
      "regions.1.files.0.size=9000\n"
      "regions.2.name=\"sea-pt\"\n"
      "regions.2.file_stem=\"sea-pt\"\n"
      "regions.2.kind=\"point\"\n"
      "regions.2.input.lat=-0.1\n"
      "regions.2.input.lon=1e-07\n"
      "regions.2.window.row_first=0\n"
      "regions.2.window.row_last=0\n"
      "regions.2.window.col_first=0\n"
      "regions.2.window.col_last=0\n"
      "regions.2.window.col_first2=0\n"
      "regions.2.window.col_last2=0\n"
      "regions.2.window.crosses_date_line=false\n"
      "regions.2.cells_defined=0\n"
      "regions.2.cells_saved=0\n"
      "regions.2.cell=null\n"
      "regions.2.warning=\"sea-pt has no land cell within 111.2 km of the point\"\n"
      "regions.2.files=[]\n"
      "regions.3.name=\"pacific\"\n"
      "regions.3.file_stem=\"pacific\"\n"
      "regions.3.kind=\"box\"\n"
      "regions.3.input.north=10\n"
      "regions.3.input.south=-10\n"
      "regions.3.input.east=-170\n"
      "regions.3.input.west=170\n"
      "regions.3.window.row_first=161\n"
      "regions.3.window.row_last=200\n"
      "regions.3.window.col_first=1\n"
      "regions.3.window.col_last=20\n"
      "regions.3.window.col_first2=701\n"
      "regions.3.window.col_last2=720\n"
      "regions.3.window.crosses_date_line=true\n"
      "regions.3.cells_defined=1600\n"
      "regions.3.cells_saved=0\n"
      "regions.3.files=[]\n"
      "files.0.name=\"table.csv\"\n"
      "files.0.size=42\n"
      "files.1.name=\"overview.svg\"\n"
      "files.1.size=1234\n",
      flatten(path));

  // The file is new: an existing one is left alone, and the reason is given.
  EXPECT_FALSE(writeManifest(sampleManifest(), path, error));
  // The failure message must name the file that already exists.
  EXPECT_NE(std::string::npos, error.find(path)) << error;
  std::remove(path.c_str());
}

// Two regions carry the same credit, and the manifest must list it only once, in a top-level
// credits array.
TEST(Manifest, PolygonsGiveTheirSourceAndCreditOnce) {
  if (access(kPython, X_OK) != 0) GTEST_SKIP() << kPython << " is missing: the JSON is not checked";
  Manifest m = sampleManifest();
  // Only the Alps region is kept, so the polygon regions become regions 1 to 3.
  m.regions.resize(1);
  ManifestRegion rar;
  rar.name = "RAR";
  rar.kind = "polygon";
  rar.inputTexts = {{"ar6", "RAR"}, {"ar6_name", "Russian-Arctic"}};
  rar.credit = "the paper";
  // nz is a copy of rar, so it carries the same credit text.
  ManifestRegion nz = rar;
  nz.name = "NZ";
  ManifestRegion basin;
  basin.name = "rhine";
  basin.kind = "polygon";
  basin.inputTexts = {{"polygons", "basins \"EU\".geojson"}, {"name_field", "name"}};
  basin.input = {{"feature", 3, false}};
  // The region with no credit sits between the two with the same credit, so the duplicate is not
  // next to the first one.
  m.regions.insert(m.regions.end(), {rar, basin, nz});
  const std::string path = tempPath("polygons.json");
  std::string error;
  ASSERT_TRUE(writeManifest(m, path, error)) << error;
  const std::string flat = flatten(path);
  std::remove(path.c_str());
  // The credits array is expected between the span and the regions.
  EXPECT_NE(std::string::npos,
            flat.find("span.last_year=2016\ncredits.0=\"the paper\"\nregions.0.name=\"Alps (west)\"\n"))
      << flat;
  // Two regions have the credit, but there is only one entry.
  EXPECT_EQ(std::string::npos, flat.find("credits.1")) << flat;
  // Text inputs are written as JSON strings, in the order given.
  EXPECT_NE(std::string::npos, flat.find("regions.1.input.ar6=\"RAR\"\nregions.1.input.ar6_name=\"Russian-Arctic\"\n"))
      << flat;
  // Quotes in a text input are escaped. The numeric input follows the text inputs inside the same
  // input object.
  EXPECT_NE(std::string::npos, flat.find("regions.2.input.polygons=\"basins \\\"EU\\\".geojson\"\n"
                                         "regions.2.input.name_field=\"name\"\nregions.2.input.feature=3\n"))
      << flat;
}

// Every byte of a command line or path must give valid JSON, whether or not it is printable or
// valid UTF-8.
TEST(Manifest, HostileTextStaysValidJson) {
  if (!haveTool(kPython)) GTEST_SKIP() << kPython << " is missing: the JSON is not checked";
  Manifest m;
  m.version = "1.1.0";
  // Quotes, backslashes, every kind of control character, DEL, UTF-8 of two to four bytes, and bytes
  // that are not UTF-8: a lone continuation byte, a cut-short sequence, an overlong slash, a surrogate.
  m.commandLine =
      std::string("gridsifter extract --out 'a\"b\\c' $'\x01\n\t\r\x1f\x7f' \xc3\xa9\xe2\x82\xac\xf0\x9f\x8c\x8d ") +
      "\x80|\xe2\x82|\xc0\xaf|\xed\xa0\x80|" + std::string(1, '\0') + "end";
  m.dataPath = "C:\\data\\\"scPDSI\".dat";
  m.dataModified = "2017-06-30T12:00:00Z";
  ManifestRegion r;
  r.name = "x";
  m.regions = {r};
  const std::string path = tempPath("hostile.json");
  std::string error;
  ASSERT_TRUE(writeManifest(m, path, error)) << error;
  const std::string flat = flatten(path);
  EXPECT_NE(
      std::string::npos,
      flat.find("command_line=\"gridsifter extract --out 'a\\\"b\\\\c' $'\\u0001\\n\\t\\r\\u001f\x7f' "
                "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8c\x8d "
                "\xef\xbf\xbd|\xef\xbf\xbd\xef\xbf\xbd|\xef\xbf\xbd\xef\xbf\xbd|\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd|"
                "\\u0000end\"\n"))
      << flat;
  // Each backslash and quote in the path is escaped, so python's re-escaped form doubles them
  // again.
  EXPECT_NE(std::string::npos, flat.find("data_file.path=\"C:\\\\data\\\\\\\"scPDSI\\\".dat\"\n")) << flat;
  std::remove(path.c_str());
}

// isoUtc turns seconds since 1970 into a UTC time. 1498824000 is 17347 whole days plus 43200
// seconds, which is noon. 951868799 checks a leap day in a century year, and -1 must fall in 1969
// rather than round toward zero.
TEST(Manifest, TimesInIso8601) {
  EXPECT_EQ("1970-01-01T00:00:00Z", isoUtc(0));
  EXPECT_EQ("2017-06-30T12:00:00Z", isoUtc(1498824000));
  EXPECT_EQ("2000-02-29T23:59:59Z", isoUtc(951868799));
  EXPECT_EQ("1969-12-31T23:59:59Z", isoUtc(-1));
}

}  // namespace
