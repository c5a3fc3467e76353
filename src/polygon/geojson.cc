/*
 * Reads GeoJSON text into features with shapes: a FeatureCollection, a single Feature, or a bare
 * Polygon or MultiPolygon geometry. Parsing runs with the library's exceptions turned off, then
 * walks the tree through helpers that answer nullptr for a missing or mistyped value, so each
 * problem becomes a message naming the feature, polygon, ring or position at fault. checkShape
 * judges each geometry last. On a syntax error the text is parsed again only to locate the
 * failure.
 */
#include "polygon/geojson.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "polygon/shape_check.h"
#include "text/shown_text.h"

namespace {

using Json = nlohmann::json;

// Every value is read through get_ptr, which answers nullptr for a value of another type where the
// library's other readers would throw.
const Json* member(const Json& object, const char* key) {
  // Answers nullptr both for a value that is not an object and for a missing key, so calls can be
  // chained without type checks first.
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

const std::string* textOf(const Json* value) { return value ? value->get_ptr<const std::string*>() : nullptr; }

const Json::array_t* array(const Json* value) { return value ? value->get_ptr<const Json::array_t*>() : nullptr; }

// The syntax error's place in the text: the library names the count of bytes read, the offending
// byte the last of them.
struct SyntaxError : nlohmann::json_sax<Json> {
  size_t bytesRead = 0;
  std::string what;
  // Every event is accepted without building anything; only parse_error records something, and its
  // false return stops the parse.
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override {
    bytesRead = position;
    what = e.what();
    return false;
  }
};

// Runs only after the tree parse has failed, as a second pass whose one purpose is the error's
// place and wording.
std::string syntaxError(std::string_view json) {
  SyntaxError sax;
  Json::sax_parse(json.data(), json.data() + json.size(), &sax);
  // "[json.exception.parse_error.101] parse error at line 1, column 5: syntax error ..." keeps only
  // what went wrong: the place is counted here, in characters rather than bytes.
  std::string detail = sax.what;
  // Drops the library's bracketed error id, and below that its own "parse error at ...:" place,
  // keeping the description after them.
  if (detail.size() > 1 && detail[0] == '[') {
    const size_t close = detail.find("] ");
    if (close != std::string::npos) detail.erase(0, close + 2);
  }
  if (detail.rfind("parse error", 0) == 0) {
    const size_t colon = detail.find(": ");
    if (colon != std::string::npos) detail.erase(0, colon + 2);
  }
  // bytesRead includes the offending byte, so one less is its offset: a count of 10 gives offset
  // 9, which textPlace turns into a line and a column.
  const TextPlace at = textPlace(json, sax.bytesRead > 0 ? sax.bytesRead - 1 : 0);
  return "line " + std::to_string(at.line) + ", column " + std::to_string(at.column) + ": " + detail;
}

// `label` names the ring as checkShape does: "the outer ring of polygon 1", "hole 2 of polygon 1".
bool readRing(const Json& value, Ring& ring, const std::string& label, std::string& why) {
  const auto* positions = array(&value);
  if (!positions) return why = label + " is not an array of positions", false;
  ring.points.clear();
  ring.points.reserve(positions->size());
  for (size_t i = 0; i < positions->size(); ++i) {
    const auto* xy = array(&(*positions)[i]);
    // Numbers past the second, such as an altitude, are ignored.
    if (!xy || xy->size() < 2 || !(*xy)[0].is_number() || !(*xy)[1].is_number()) {
      why = "position " + std::to_string(i + 1) + " of " + label + " is not an array of numbers [longitude, latitude]";
      return false;
    }
    ring.points.push_back({(*xy)[0].get<double>(), (*xy)[1].get<double>()});
  }
  const auto& p = ring.points;
  // An identical closing position is dropped so each corner appears once; a ring that is not
  // closed is kept as it is.
  if (p.size() > 1 && p.front().lon == p.back().lon && p.front().lat == p.back().lat) ring.points.pop_back();
  return true;
}

bool readPolygon(const Json& value, size_t number, Polygon& polygon, std::string& why) {
  const std::string ofPolygon = " of polygon " + std::to_string(number);
  const auto* rings = array(&value);
  if (!rings || rings->empty()) return why = "polygon " + std::to_string(number) + " is not an array of rings", false;
  // The first ring is the outer boundary and any after it are holes, so [[outer],[h1],[h2]] gives
  // two holes.
  if (!readRing((*rings)[0], polygon.outer, "the outer ring" + ofPolygon, why)) return false;
  polygon.holes.resize(rings->size() - 1);
  for (size_t i = 1; i < rings->size(); ++i) {
    if (!readRing((*rings)[i], polygon.holes[i - 1], "hole " + std::to_string(i) + ofPolygon, why)) return false;
  }
  return true;
}

bool readGeometry(const Json* geometry, Shape& shape, std::string& why) {
  if (!geometry || geometry->is_null()) return why = "no geometry", false;
  const std::string* type = textOf(member(*geometry, "type"));
  if (!type) return why = "a geometry without a 'type'", false;
  const Json* coordinates = member(*geometry, "coordinates");
  if (*type == "Polygon") {
    shape.pieces.resize(1);
    if (!coordinates || !readPolygon(*coordinates, 1, shape.pieces[0], why)) {
      // readPolygon sets `why` whenever it fails, so an empty `why` here means the coordinates
      // member was missing.
      if (why.empty()) why = "a Polygon without coordinates";
      return false;
    }
  } else if (*type == "MultiPolygon") {
    const auto* polygons = array(coordinates);
    if (!polygons) return why = "a MultiPolygon whose coordinates are not an array of polygons", false;
    if (polygons->empty()) return why = "a MultiPolygon without polygons", false;
    shape.pieces.resize(polygons->size());
    for (size_t i = 0; i < polygons->size(); ++i) {
      if (!readPolygon((*polygons)[i], i + 1, shape.pieces[i], why)) return false;
    }
  } else if (*type == "Point" || *type == "MultiPoint" || *type == "LineString" || *type == "MultiLineString" ||
             *type == "GeometryCollection") {
    return why = "a " + *type + ", not a Polygon or MultiPolygon", false;
  } else {
    return why = "a geometry of unknown type '" + *type + "'", false;
  }
  // Reading checks only structure; checkShape judges the corners themselves and fills `why` when
  // it refuses them.
  return checkShape(shape, why);
}

bool readFeature(const Json& value, size_t number, const std::string& nameField, GeoJsonFeature& feature,
                 std::string& error) {
  // Set before anything can fail, so that featureLabel names the right feature in every error.
  feature.number = number;
  const std::string* type = textOf(member(value, "type"));
  if (!type || *type != "Feature") {
    error = featureLabel(feature) + ": not a Feature object";
    return false;
  }
  // A missing or unusable name is not an error: it is kept as nameProblem and the feature still
  // reads, while a failed geometry fails the whole feature.
  const Json* properties = member(value, "properties");
  const Json* name = properties ? member(*properties, nameField.c_str()) : nullptr;
  if (const std::string* nameText = textOf(name)) {
    feature.hasName = true;
    feature.name = *nameText;
  } else if (name && name->is_number()) {
    // A number names the feature by its text: an id of 17 gives "17", one of 3.5 gives "3.5".
    feature.hasName = true;
    feature.name = name->is_number_float()      ? name->dump()
                   : name->is_number_unsigned() ? std::to_string(name->get<uint64_t>())
                                                : std::to_string(name->get<int64_t>());
  } else if (name) {
    feature.nameProblem = std::string("its property '") + shownText(nameField) + "' is " +
                          (name->is_null()                         ? std::string("null")
                           : name->is_array() || name->is_object() ? std::string("an ") + name->type_name()
                                                                   : std::string("a ") + name->type_name()) +
                          ", not text or a number";
  } else {
    feature.nameProblem = "has no property '" + shownText(nameField) + "'";
  }
  std::string why;
  if (!readGeometry(member(value, "geometry"), feature.shape, why)) {
    error = featureLabel(feature) + ": " + why;
    return false;
  }
  return true;
}

}  // namespace

// Feature 3 named 'NEU' gives "feature 3 ('NEU'; features count from 1)"; without a name, the
// parenthesis keeps only the counting note.
std::string featureLabel(const GeoJsonFeature& feature) {
  return "feature " + std::to_string(feature.number) + " (" +
         (feature.hasName ? "'" + shownText(feature.name) + "'; " : std::string()) + "features count from 1)";
}

TextPlace textPlace(std::string_view text, size_t offset) {
  TextPlace at;
  // An offset past the end is clamped, giving the place just after the last character.
  offset = std::min(offset, text.size());
  for (size_t i = 0; i < offset; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // A newline starts the next line at column 1; every other byte except a UTF-8 continuation
    // byte moves one column on, so "é" counts once although it takes two bytes.
    if (byte == '\n') {
      ++at.line;
      at.column = 1;
    } else if ((byte & 0xC0) != 0x80) {  // UTF-8 continuation bytes belong to the character before
      ++at.column;
    }
  }
  return at;
}

bool readGeoJson(std::string_view text, const std::string& nameField, std::vector<GeoJsonFeature>& out,
                 std::string& error) {
  out.clear();
  // A leading UTF-8 byte order mark is skipped, and error places then count from the first
  // character after it.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // With exceptions off (the last argument false), malformed text gives a discarded value instead
  // of throwing.
  const Json root = Json::parse(text.data(), text.data() + text.size(), nullptr, false);
  if (root.is_discarded()) {
    error = syntaxError(text);
    return false;
  }
  const std::string* type = textOf(member(root, "type"));
  if (!type) {
    error = root.is_object() ? "the top level has no 'type': not GeoJSON" : "the top level is not a GeoJSON object";
    return false;
  }
  if (*type == "FeatureCollection") {
    const auto* features = array(member(root, "features"));
    if (!features) {
      error = "the FeatureCollection has no array of 'features'";
      return false;
    }
    // Features are read in order into preallocated slots; the first one that fails clears `out`,
    // and its message names it.
    out.resize(features->size());
    for (size_t i = 0; i < features->size(); ++i) {
      if (!readFeature((*features)[i], i + 1, nameField, out[i], error)) {
        out.clear();
        return false;
      }
    }
    return true;
  }
  out.resize(1);
  if (*type == "Feature") {
    if (readFeature(root, 1, nameField, out[0], error)) return true;
    out.clear();
    return false;
  }
  // Any other top-level type is tried as a bare geometry: one unnamed feature, numbered 1 and
  // marked bare, whose errors are labelled "the geometry".
  out[0].number = 1;
  out[0].bare = true;
  out[0].nameProblem = "a bare geometry has no properties";
  std::string why;
  if (!readGeometry(&root, out[0].shape, why)) {
    error = "the geometry: " + why;
    out.clear();
    return false;
  }
  return true;
}
