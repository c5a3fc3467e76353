// Regions read from GeoJSON text: what comes back for each form of file, and what each fault says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "polygon/geojson.h"

namespace {

// A closed one-degree square from 10 to 11 east and 45 to 46 north, written with its first corner
// repeated, so it reads back as 4 corners with area 1.
const char* const kSquare =
    R"({"type": "Polygon", "coordinates": [[[10, 45], [11, 45], [11, 46], [10, 46], [10, 45]]]})";

// Properties and geometry are spliced in as raw text, so callers can pass "null", "{}" or a
// non-polygon geometry to reach each fault.
std::string feature(const std::string& properties, const std::string& geometry) {
  return R"({"type": "Feature", "properties": )" + properties + R"(, "geometry": )" + geometry + "}";
}

std::string collection(const std::vector<std::string>& features) {
  std::string text = R"({"type": "FeatureCollection", "features": [)";
  // Features go one per line after the opening bracket; an empty list leaves just "[\n]", which
  // must still read as zero features.
  for (size_t i = 0; i < features.size(); ++i) text += (i ? ",\n" : "\n") + features[i];
  return text + "\n]}";
}

TEST(ReadGeoJson, FormsOfFile) {
  // The first piece is 3 by 3 with a 1 by 1 hole (8), and the second is 0.5 by 0.5 (0.25), giving
  // 8.25. The second ring is not closed and one position carries a third number, yet both rings
  // still give 4 corners.
  const std::string holed = R"({"type": "MultiPolygon", "coordinates": [
      [[[0, 0], [3, 0], [3, 3], [0, 3], [0, 0]], [[1, 1], [1, 2], [2, 2], [2, 1], [1, 1]]],
      [[[10, 0], [10.5, 0, 120.5], [10.5, 0.5], [10, 0.5]]]]})";
  struct Case {
    const char* what;
    std::string text;
    std::string nameField;
    // per feature: name ("" for none), pieces, holes of the first piece, area
    struct Expected {
      std::string name;
      size_t pieces, holes;
      double area;
    };
    std::vector<Expected> features;
  };
  // In "another name field" the numeric "name" is ignored because only "region" is asked for. A
  // bare geometry has no properties, so it comes back unnamed. The byte order mark case shows that
  // the mark is skipped before parsing.
  const std::vector<Case> cases = {
      {"a FeatureCollection",
       collection({feature(R"({"name": "alps", "id": 7})", kSquare), feature(R"({"name": "Zürich"})", holed)}),
       "name",
       {{"alps", 1, 0, 1}, {"Zürich", 2, 1, 8.25}}},
      {"another name field",
       collection({feature(R"({"name": 3, "region": "alps"})", kSquare)}),
       "region",
       {{"alps", 1, 0, 1}}},
      {"one Feature", feature(R"({"name": "alps"})", kSquare), "name", {{"alps", 1, 0, 1}}},
      {"a bare geometry", kSquare, "name", {{"", 1, 0, 1}}},
      {"an empty FeatureCollection", collection({}), "name", {}},
      {"a byte order mark first",
       "\xEF\xBB\xBF" + feature(R"({"name": "alps"})", kSquare),
       "name",
       {{"alps", 1, 0, 1}}},
  };
  for (const Case& c : cases) {
    std::vector<GeoJsonFeature> out;
    std::string error;
    // The error text is printed on failure so that the case that broke is plain.
    ASSERT_TRUE(readGeoJson(c.text, c.nameField, out, error)) << c.what << ": " << error;
    ASSERT_EQ(out.size(), c.features.size()) << c.what;
    for (size_t i = 0; i < out.size(); ++i) {
      // Features are numbered from 1 in file order, whatever the form of the file.
      EXPECT_EQ(out[i].number, i + 1) << c.what;
      EXPECT_EQ(out[i].hasName, !c.features[i].name.empty()) << c.what;
      EXPECT_EQ(out[i].name, c.features[i].name) << c.what;
      ASSERT_EQ(out[i].shape.pieces.size(), c.features[i].pieces) << c.what;
      // Only the first piece's holes are checked; the holed case puts its hole there.
      EXPECT_EQ(out[i].shape.pieces[0].holes.size(), c.features[i].holes) << c.what;
      // The repeated first corner is dropped; a height is not a corner.
      EXPECT_EQ(out[i].shape.pieces[0].outer.points.size(), 4u) << c.what;
      EXPECT_DOUBLE_EQ(shapeArea(out[i].shape), c.features[i].area) << c.what;
    }
  }
}

TEST(ReadGeoJson, NamesAreTextOrNumbersAsTheyAreWritten) {
  const std::string text = collection({feature(R"({"id": 1})", kSquare), feature(R"({"name": 12})", kSquare),
                                       feature("null", kSquare), feature(R"({"name": null})", kSquare),
                                       feature(R"({"name": ["a"]})", kSquare), feature(R"({"name": -7.25})", kSquare),
                                       feature(R"j({"name": "R\u00edo Ebro (Espa\u00f1a)"})j", kSquare),
                                       feature(R"({"name": true})", kSquare)});
  std::vector<GeoJsonFeature> out;
  std::string error;
  ASSERT_TRUE(readGeoJson(text, "name", out, error)) << error;
  ASSERT_EQ(out.size(), 8u);
  // The name that carries "\xc3\xb1" is split into separate literals because the "a" that follows
  // is a hex digit and would otherwise be read as part of the escape.
  const struct {
    const char* name;     // empty: none
    const char* problem;  // why there is none
  } expected[] = {
      {"", "has no property 'name'"},
      {"12", ""},
      {"", "has no property 'name'"},
      {"", "its property 'name' is null, not text or a number"},
      {"", "its property 'name' is an array, not text or a number"},
      {"-7.25", ""},
      {"R\xc3\xad"
       "o Ebro (Espa\xc3\xb1"
       "a)",
       ""},
      {"", "its property 'name' is a boolean, not text or a number"},
  };
  for (size_t i = 0; i < out.size(); ++i) {
    // An empty expected name means the feature must come back without one and with a problem text
    // that says why.
    EXPECT_EQ(out[i].hasName, expected[i].name[0] != '\0') << i;
    EXPECT_EQ(out[i].name, expected[i].name) << i;
    EXPECT_EQ(out[i].nameProblem, expected[i].problem) << i;
  }
}

TEST(ReadGeoJson, FaultsNameTheFeature) {
  // Good features come first in most cases, so the error names feature 2 or 3 and the earlier good
  // ones are still thrown away.
  const std::string good = feature(R"({"name": "first"})", kSquare);
  struct Case {
    const char* what;
    std::string text;
    const char* error;
  };
  // A feature's name appears in quotes before "features count from 1" only when it has one. A bare
  // geometry is called "the geometry", and top-level faults name no feature. In "too few corners"
  // the ring [0,0],[1,1],[0,0] loses its repeated last corner and keeps 2. The bow-tie ring's
  // edges cross at 0.5,0.5.
  const std::vector<Case> cases = {
      {"a Point", collection({good, feature(R"({"name": "alps"})", R"({"type": "Point", "coordinates": [1, 2]})")}),
       "feature 2 ('alps'; features count from 1): a Point, not a Polygon or MultiPolygon"},
      {"a GeometryCollection without a name",
       collection({good, feature("{}", R"({"type": "GeometryCollection", "geometries": []})")}),
       "feature 2 (features count from 1): a GeometryCollection, not a Polygon or MultiPolygon"},
      {"a LineString bare", R"({"type": "LineString", "coordinates": [[1, 2], [3, 4]]})",
       "the geometry: a LineString, not a Polygon or MultiPolygon"},
      {"no geometry", collection({feature(R"({"name": "alps"})", "null")}),
       "feature 1 ('alps'; features count from 1): no geometry"},
      {"a crossing ring",
       collection({good, good,
                   feature(R"({"name": "bow"})",
                           R"({"type": "Polygon", "coordinates": [[[0, 0], [1, 1], [1, 0], [0, 1], [0, 0]]]})")}),
       "feature 3 ('bow'; features count from 1): the outer ring of polygon 1 crosses or touches itself near 0.5,0.5"},
      {"too few corners",
       feature(R"({"name": "thin"})", R"({"type": "MultiPolygon", "coordinates": [[[[0, 0], [1, 1], [0, 0]]]]})"),
       "feature 1 ('thin'; features count from 1): the outer ring of polygon 1 has fewer than 3 distinct corners"},
      {"a position that is not numbers",
       feature(R"({"name": "x"})", R"({"type": "Polygon", "coordinates": [[[0, 0], [1, "1"], [1, 0]]]})"),
       "feature 1 ('x'; features count from 1): position 2 of the outer ring of polygon 1 is not an array of numbers "
       "[longitude, latitude]"},
      {"a hole that is not an array",
       feature(R"({"name": "x"})", R"({"type": "Polygon", "coordinates": [[[0, 0], [1, 1], [1, 0]], 5]})"),
       "feature 1 ('x'; features count from 1): hole 1 of polygon 1 is not an array of positions"},
      {"a polygon without rings", feature(R"({"name": "x"})", R"({"type": "Polygon", "coordinates": []})"),
       "feature 1 ('x'; features count from 1): polygon 1 is not an array of rings"},
      {"an unknown type", feature(R"({"name": "x"})", R"({"type": "Circle", "coordinates": []})"),
       "feature 1 ('x'; features count from 1): a geometry of unknown type 'Circle'"},
      {"not a Feature in the collection", collection({good, kSquare}),
       "feature 2 (features count from 1): not a Feature object"},
      {"features not an array", R"({"type": "FeatureCollection", "features": {}})",
       "the FeatureCollection has no array of 'features'"},
      {"no type", R"({"features": []})", "the top level has no 'type': not GeoJSON"},
      {"not an object", "[1, 2]", "the top level is not a GeoJSON object"},
  };
  for (const Case& c : cases) {
    std::vector<GeoJsonFeature> out;
    std::string error;
    // A fault fails the whole read.
    EXPECT_FALSE(readGeoJson(c.text, "name", out, error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
    // Nothing is handed back when a fault is found, not even the features read before it.
    EXPECT_TRUE(out.empty()) << c.what;
  }
}

TEST(ReadGeoJson, SyntaxErrorsGiveLineAndColumn) {
  struct Case {
    std::string text;
    const char* start;  // how the error begins
  };
  const std::vector<Case> cases = {
      {"{\n  \"type\": ,\n}", "line 2, column 11: syntax error while parsing value - unexpected ','"},
      {"{\"type\": \"Feature\",\n \"properties\": {\"name\": \"Zürich\" \"x\"}}",
       "line 2, column 36: syntax error while parsing object - unexpected string literal"},
      {"\xEF\xBB\xBF{\"a\" 1}", "line 1, column 6: syntax error while parsing object separator"},
      {"{\"type\": \"Feature\"", "line 1, column 19: syntax error while parsing object - unexpected end of input"},
      {"", "line 1, column 1: syntax error while parsing value - unexpected end of input"},
      {"{}\n\nx", "line 3, column 1: syntax error while parsing value - invalid literal"},
      {"[1e999]", "line 1, column 6: number overflow"},
  };
  for (const Case& c : cases) {
    std::vector<GeoJsonFeature> out;
    std::string error;
    EXPECT_FALSE(readGeoJson(c.text, "name", out, error)) << c.text;
    // rfind from position 0 matches only at the start, so this checks a prefix. For example, in
    // the byte-order-mark case the column lands on the 1 at column 6 because the mark is not
    // counted, and a cut-off text reports one past its last character, so 18 characters give
    // column 19.
    EXPECT_EQ(error.rfind(c.start, 0), 0u) << c.text << "\n -> " << error;
  }
}

}  // namespace
