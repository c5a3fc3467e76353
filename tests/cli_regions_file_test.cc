// Regions files: what is accepted around the values, and where each kind of mistake is shown.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/regions_file.h"
#include "support/file_contents.h"
#include "support/temp_path.h"

namespace {

struct Read {
  bool ok = false;
  std::vector<Region> regions;
  std::string problem;
};

// Parses with the fixed file name "r.csv", so every origin and problem in these tests starts with
// it. The names map is empty by default, so no name counts as already taken; passing entries makes
// a name look taken elsewhere on the command line, as at 267.
Read parseText(std::string_view text, RegionNames names = {}) {
  Read r;
  r.ok = parseRegionsText(text, "r.csv", r.regions, names, r.problem);
  return r;
}

// The header's columns are matched whatever their case and surrounding blanks. NORTH gives latMax,
// South gives latMin, east gives lonMax and WEST gives lonMin.
TEST(RegionsFile, BoxesWithEverythingAroundTheValues) {
  // A byte order mark, a header in capitals with blanks, CR LF line ends, blank and blank-only lines,
  // blanks and tabs around fields, no line end after the last line.
  const Read r = parseText(
      "\xef\xbb\xbf Name , NORTH,South,east ,WEST\r\n\r\n"
      "alps, 48 ,43.5,\t16,5\r\n"
      "   \t \r\n"
      "fiji,-15,-20,-178,177.1\r\n"
      "\n"
      "polar_1,90,89.5,180,-180");
  ASSERT_TRUE(r.ok) << r.problem;
  // Seven lines give three regions, because the empty and blank-only lines yield no record.
  ASSERT_EQ(3u, r.regions.size());
  EXPECT_EQ("alps", r.regions[0].name);
  EXPECT_EQ(RegionKind::Box, r.regions[0].kind);
  EXPECT_EQ(48.0f, r.regions[0].box.latMax);
  EXPECT_EQ(43.5f, r.regions[0].box.latMin);
  EXPECT_EQ(16.0f, r.regions[0].box.lonMax);
  EXPECT_EQ(5.0f, r.regions[0].box.lonMin);
  EXPECT_EQ("r.csv:3", r.regions[0].origin);
  EXPECT_EQ("fiji", r.regions[1].name);
  EXPECT_EQ(177.1, r.regions[1].box.lonMin);
  EXPECT_EQ("r.csv:5", r.regions[1].origin);
  EXPECT_EQ("polar_1", r.regions[2].name);
  // polar_1 uses 90, 180 and -180, so both ends of each range are accepted.
  EXPECT_EQ(-180.0f, r.regions[2].box.lonMin);
  EXPECT_EQ("r.csv:7", r.regions[2].origin);
}

TEST(RegionsFile, ColumnsByNameQuotedFieldsAndComments) {
  struct Case {
    std::string text;
    std::string name;  // of the one region the text holds
    double lat, lon;
    std::string origin;
  };
  const std::vector<Case> cases = {
      {"lon,lat,name\n8.54,47.37,zurich\n", "zurich", 47.37, 8.54, "r.csv:2"},
      {"ID,Name,Elevation,Lat,Lon,Label\n7,zurich,408,47.37,8.54,\"Z\xc3\xbcrich, Fluntern\"\n", "zurich", 47.37, 8.54,
       "r.csv:2"},
      {"id,name,lat,lon\n1,\"zurich\" , \"47.37\",8.54\n", "zurich", 47.37, 8.54, "r.csv:2"},
      // A quote inside a quoted field, and a label over two lines: the next record's line is the file's.
      {"name,lat,lon,note\nq,1,2,\"a \"\"quoted\"\"\r\nword\"\r\n", "q", 1, 2, "r.csv:2"},
      {"note,name,lat,lon\n\"two\nlines\",q,1,2\n", "q", 1, 2, "r.csv:2"},
      {"# from the field sheet, 2024\n\n   # lat and lon in degrees\n\"name\",\"lat\",\"lon\"\n# first\nq,1,2\n# end\n",
       "q", 1, 2, "r.csv:6"},
      {"name,lat,lon,\nq,1,2,\n", "q", 1, 2, "r.csv:2"},  // an empty column without a name
  };
  // For each case, the name, both coordinates and the origin line are checked. The origin is
  // always the line where the record starts, not where a multi-line field ends.
  for (const Case& c : cases) {
    const Read r = parseText(c.text);
    ASSERT_TRUE(r.ok) << r.problem << "\nfor: " << c.text;
    ASSERT_EQ(1u, r.regions.size()) << c.text;
    EXPECT_EQ(RegionKind::Point, r.regions[0].kind);
    EXPECT_EQ(c.name, r.regions[0].name);
    EXPECT_EQ(c.lat, r.regions[0].pointLat);
    EXPECT_EQ(c.lon, r.regions[0].pointLon);
    EXPECT_EQ(c.origin, r.regions[0].origin);
  }
  // Boxes by name too, the record after a two-line field counted where it starts.
  const Read boxes = parseText("west,east,note,south,north,name\n5,16,\"a\nb\",43.5,48,alps\n-10,20,,30,45,europe\n");
  ASSERT_TRUE(boxes.ok) << boxes.problem;
  ASSERT_EQ(2u, boxes.regions.size());
  EXPECT_EQ(48.0f, boxes.regions[0].box.latMax);
  EXPECT_EQ(5.0f, boxes.regions[0].box.lonMin);
  EXPECT_EQ("r.csv:4", boxes.regions[1].origin);
  EXPECT_EQ(-10.0f, boxes.regions[1].box.lonMin);
}

TEST(RegionsFile, PointsFromAFile) {
  const std::string path = tempPath("points.csv");
  writeFile(path, "name,lat,lon\nzurich,47.37,8.54\nquito,-0.22,-78.51\n");
  // The one default region already in the vector stays at index 0, so the file's two regions land
  // at indexes 1 and 2.
  std::vector<Region> regions(1);  // regions already given stay first
  RegionNames names;
  std::string problem;
  ASSERT_TRUE(readRegionsFile(path, regions, names, problem)) << problem;
  ASSERT_EQ(3u, regions.size());
  EXPECT_EQ(RegionKind::Point, regions[1].kind);
  EXPECT_EQ("zurich", regions[1].name);
  EXPECT_EQ(47.37, regions[1].pointLat);
  EXPECT_EQ(8.54, regions[1].pointLon);
  EXPECT_EQ(-78.51, regions[2].pointLon);
  EXPECT_EQ(path + ":3", regions[2].origin);
  // names started empty, and each of the two regions read from the file adds an entry. The region
  // that was already in the vector adds none.
  EXPECT_EQ(2u, names.size());
  // Removes the temporary file so that a later run writes it afresh.
  std::remove(path.c_str());
}

TEST(RegionsFile, MistakesShowFileLineAndCharacterColumn) {
  const std::string boxes = "name,north,south,east,west\n";
  const std::string points = "name,lat,lon\n";
  struct Case {
    std::string text;
    std::string expected;  // the start of the problem
  };
  // Columns count characters from 1. For example, in "alps,48,43.5,16" the line end sits at column
  // 16, so a short record is reported there. A trailing comma before CR LF makes a sixth, empty
  // field at column 18.
  const std::vector<Case> cases = {
      {"", "r.csv: the file is empty; it must start with the header name,north,south,east,west (boxes) or"},
      {"\n  \r\n", "r.csv: the file is empty"},
      {boxes, "r.csv: no region after the header line"},
      {points + "\n\n", "r.csv: no region after the header line"},
      {"alps,48,43.5,16,5\n",
       "r.csv:1:1: the first line must be the header, naming the columns "
       "name,north,south,east,west (boxes) or name,lat,lon (points) in any order; "
       "'alps,48,43.5,16,5' has no column name, north, south, east, west"},
      {"id,name,lat\n",
       "r.csv:1:1: the first line must be the header, naming the columns name,north,south,east,west "
       "(boxes) or name,lat,lon (points) in any order; 'id,name,lat' has no column lon"},
      {"name,lat,lon,north,south,east,west\n", "r.csv:1:1: the header names the columns of both boxes"},
      {"name,lat,LAT,lon\n", "r.csv:1:10: the header names the column 'lat' twice"},
      {"\"name,lat\",lon\n", "r.csv:1:1: the first line must be the header"},
      {"\"name\nlat\",lon\n",
       "r.csv:1:1: the first line must be the header, naming the columns name,north,south,east,west "
       "(boxes) or name,lat,lon (points) in any order; '\"name\\x0alat\",lon' has no column name, lat"},
      {"\nname,north,south,east\n", "r.csv:2:1: the first line must be the header"},
      {"name;lat;lon\n", "r.csv:1:1: the first line must be the header"},
      {"name,lon,lat\n", "r.csv: no region after the header line"},
      {boxes + "alps,48,43.5,16\n", "r.csv:2:16: 4 fields where the header has 5"},
      {boxes + "alps,48,43.5,16,5, 1\n", "r.csv:2:18: 6 fields where the header has 5"},
      {boxes + "alps,48,43.5,16,5,\r\n", "r.csv:2:18: 6 fields"},
      {points + "p\n", "r.csv:2:2: 1 field where the header has 3"},
      // Quotes, and where a record spans lines.
      {points + "\"p,1,2\n", "r.csv:2:1: the quoted field that starts here is not closed"},
      {points + "p,\"1\"x,2\n", "r.csv:2:6: after the closing quote of a field only a comma or the line's end"},
      {points + "\"p\nq\",1,2\n", "r.csv:2:1: name 'p\\x0aq' holds a control character"},
      {points + "\"p\r\r\nq\",1,2\n", "r.csv:2:1: name 'p\\x0d\\x0aq' holds a control character"},
      {points + "p,1,\"2\n\n\",3\n", "r.csv:4:2: 4 fields where the header has 3"},
      {"id,lat,name,lon\n1,2,\"\xff\",3\n", "r.csv:2:5: name '\\xff' is not UTF-8 text"},
      // Columns count characters, not bytes.
      {"label,name,lat,lon\n\"Z\xc3\xbcrich\",z,47.37,x\n", "r.csv:2:18: lon 'x' is not a number"},
      {"# a comment\n  # another\n" + points + "# between\np,1,2\np,3,4\n",
       "r.csv:6:1: name 'p' is given twice: first at r.csv:5"},
      {boxes + "alps,48,43.5,16,5\nalps,1,0,1,0\n", "r.csv:3:1: name 'alps' is given twice: first at r.csv:2"},
      {boxes + " ,48,43.5,16,5\n", "r.csv:2:1: the region has no name"},
      {boxes + "alps,148,43.5,16,5\n", "r.csv:2:6: north '148' is not within -90..90"},
      {boxes + "alps, 48 ,  x,16,5\n", "r.csv:2:13: south 'x' is not a number"},
      {boxes + "alps,48,43.5,  ,5\n", "r.csv:2:14: east is missing"},
      {boxes + "alps,48,43.5,16,200\n",
       "r.csv:2:17: west '200' is not within -180..180 (west negative); for a "
       "longitude given as 0..360, subtract 360"},
      {boxes + "alps,43.5,48,16,5\n", "r.csv:2:6: north '43.5' is below south '48'"},
      {boxes + "alps,48,43.5,16,5\r\r\n", "r.csv:2:17: west '5\\x0d' is not a number"},
      {points + "p,91,0\n", "r.csv:2:3: lat '91' is not within -90..90"},
      {points + "p,1,-180.5\n", "r.csv:2:5: lon '-180.5' is not within -180..180"},
      {points + "p,1e2,0\n", "r.csv:2:3: lat '1e2' is not a number"},
      // A byte order mark is not a character of the first line's columns, and only one is skipped.
      {"\xef\xbb\xbf\xef\xbb\xbfname,lat,lon\n", "r.csv:1:1: the first line must be the header"},
  };
  // EXPECT rather than ASSERT is used, so one wrong message does not hide the cases after it.
  for (const Case& c : cases) {
    const Read r = parseText(c.text);
    EXPECT_FALSE(r.ok) << "accepted: " << c.text;
    // Only the start of each problem is compared, so any text after the expected prefix is not
    // checked.
    EXPECT_EQ(c.expected, r.problem.substr(0, c.expected.size())) << "for: " << c.text;
    // Every problem must fit on one line. Control characters inside fields show as \x0a or \x0d
    // escapes instead.
    EXPECT_EQ(std::string::npos, r.problem.find('\n')) << r.problem;
  }
  // A name taken elsewhere on the command line.
  const Read taken = parseText(boxes + "\n\n  alps,48,43.5,16,5\n", {{"alps", {"alps", "--box 'alps=1,0,1,0'"}}});
  // This message is compared whole, so the other origin is quoted exactly as it was given.
  EXPECT_EQ("r.csv:4:3: name 'alps' is given twice: first at --box 'alps=1,0,1,0'", taken.problem);
}

TEST(RegionsFile, FilesThatCannotBeRead) {
  std::vector<Region> regions;
  RegionNames names;
  std::string problem;
  const std::string missing = tempPath("missing.csv");
  // The problem names the --regions option with the quoted path, then the system's error text.
  EXPECT_FALSE(readRegionsFile(missing, regions, names, problem));
  EXPECT_EQ("--regions '" + missing + "': cannot read it: No such file or directory", problem);
  const std::string folder = tempPath("folder");
  // ASSERT stops the test if the folder cannot be made, so rmdir only ever runs on a folder this
  // test created.
  ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
  EXPECT_FALSE(readRegionsFile(folder, regions, names, problem));
  EXPECT_EQ("--regions '" + folder + "': cannot read it: Is a directory", problem);
  rmdir(folder.c_str());
  // Neither failed read added anything to regions.
  EXPECT_TRUE(regions.empty());
}

}  // namespace
