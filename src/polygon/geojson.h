// Regions drawn in a GeoJSON file: a FeatureCollection, one Feature or one bare geometry, each
// feature a region of Polygon or MultiPolygon geometry, named by one of its properties.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "polygon/shape.h"

struct GeoJsonFeature {
  size_t number = 0;        // the feature's place in the file, counting from 1
  bool hasName = false;     // the name property is there and is text or a number
  std::string name;         // its text, as written (UTF-8), or the number's
  std::string nameProblem;  // otherwise why there is none: "has no property 'name'",
                            // "its property 'name' is null, not text or a number"
  bool bare = false;        // a bare geometry, not a Feature: it has no properties
  Shape shape;              // passed checkShape
};

// "feature 3 ('alps'; features count from 1)", or without a name "feature 3 (features count from 1)":
// the feature as messages name it.
std::string featureLabel(const GeoJsonFeature& feature);

// Reads every feature of `text` in file order into `out` (cleared first); false at the first problem,
// with `error` saying what is wrong:
// - the JSON itself: "line 3, column 7: syntax error while parsing object - unexpected ','; ..." (both
//   counting from 1, the column in characters, at the character where the fault showed: the last of
//   an unexpected token; a UTF-8 byte order mark at the start is skipped);
// - a feature: "feature 3 ('alps'; features count from 1): the outer ring of polygon 1 crosses
//   itself near 12.5,45.25", or "feature 3 (features count from 1): a Point, not a Polygon or
//   MultiPolygon", or for a bare geometry "the geometry: ...".
// A missing name or a name that is neither text nor a number is no error here: the feature comes back with hasName
// false and the reason in nameProblem, for the caller to judge along with its other rules for names.
// A bare geometry has no properties and so no name; it comes back with `bare` set.
// Rings may repeat their first corner at the end (GeoJSON does) or not; a third number in a position
// (a height) is ignored. Nothing here throws: the JSON library reports errors as values.
bool readGeoJson(std::string_view text, const std::string& nameField, std::vector<GeoJsonFeature>& out,
                 std::string& error);

// The line and column (both from 1, the column in UTF-8 characters) of the byte at `offset` of
// `text`; an offset at the end gives the place just after the last character.
struct TextPlace {
  size_t line = 1, column = 1;
};
TextPlace textPlace(std::string_view text, size_t offset);
