#include "cli/regions_file.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "cli/input_file.h"
#include "text/ascii.h"
#include "text/shown_text.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";
constexpr std::array<const char*, 5> kBoxColumns = {"name", "north", "south", "east", "west"};
constexpr std::array<const char*, 3> kPointColumns = {"name", "lat", "lon"};
constexpr const char* kHeaders = "name,north,south,east,west (boxes) or name,lat,lon (points)";

struct Field {
  std::string text;  // without the blanks around it, a quoted field without its quotes
  size_t line = 0;   // where it starts: its text, its opening quote, or its place when empty
  size_t column = 0;
  size_t commaColumn = 0;  // the column of the comma before it (0 for a record's first field)
};

struct Record {
  std::vector<Field> fields;
  size_t line = 0;       // the line it starts on
  size_t endColumn = 0;  // just past its last character, on the line it ends on
  size_t endLine = 0;
};

// Walks the text character by character, knowing the line and the column (in characters: UTF-8
// continuation bytes take no column of their own).
struct Cursor {
  std::string_view text;
  size_t at = 0;
  size_t line = 1;
  size_t column = 1;

  bool done() const { return at >= text.size(); }
  char peek() const { return text[at]; }
  void next() {
    const char c = text[at++];
    if (c == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) {
      ++column;
    }
  }
  // A line end here: LF, or CR LF.
  bool atLineEnd() const {
    return text[at] == '\n' || (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n');
  }
  void skipLineEnd() {
    if (text[at] == '\r') ++at;
    next();
  }
  void skipBlanks() {
    while (!done() && (peek() == ' ' || peek() == '\t')) next();
  }
};

std::string at(const std::string& path, size_t line, size_t column) {
  return shownPath(path) + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
}

// Skips blank lines and comment lines; false at the end of the text.
bool skipToRecord(Cursor& c) {
  while (!c.done()) {
    Cursor look = c;
    look.skipBlanks();
    if (look.done()) {
      c = look;
      return false;
    }
    if (look.atLineEnd() || look.peek() == '#') {
      while (!look.done() && !look.atLineEnd()) look.next();
      if (!look.done()) look.skipLineEnd();
      c = look;
      continue;
    }
    return true;
  }
  return false;
}

// Reads the record at the cursor, up to and past its line end. False with `problem` set on a quoted
// field that is not closed or is followed by more than blanks.
bool readRecord(Cursor& c, Record& record, const std::string& path, std::string& problem) {
  record = Record{};
  record.line = c.line;
  size_t commaColumn = 0;
  while (true) {
    Field field;
    field.commaColumn = commaColumn;
    const size_t rawColumn = c.column;  // an empty field is shown where it starts, before its blanks
    c.skipBlanks();
    field.line = c.line;
    field.column = c.column;
    if (!c.done() && c.peek() == '"') {
      const size_t quoteLine = c.line, quoteColumn = c.column;
      c.next();
      while (true) {
        if (c.done()) {
          problem = at(path, quoteLine, quoteColumn) + "the quoted field that starts here is not closed";
          return false;
        }
        const char ch = c.peek();
        c.next();
        if (ch != '"') {
          field.text.push_back(ch);
        } else if (!c.done() && c.peek() == '"') {
          field.text.push_back('"');
          c.next();
        } else {
          break;
        }
      }
      // A quoted field's CR LF line ends count as one line feed, as outside quotes. One pass: erasing
      // each carriage return where it stands took time in the square of the field's length.
      size_t kept = 0;
      for (size_t k = 0; k < field.text.size(); ++k) {
        if (field.text[k] == '\r' && k + 1 < field.text.size() && field.text[k + 1] == '\n') continue;
        field.text[kept++] = field.text[k];
      }
      field.text.resize(kept);
      c.skipBlanks();
      if (!c.done() && c.peek() != ',' && !c.atLineEnd()) {
        problem = at(path, c.line, c.column) + "after the closing quote of a field only a comma or the line's end " +
                  "may follow, not '" + shownText(std::string_view(&c.text[c.at], 1)) + "'";
        return false;
      }
    } else {
      const size_t start = c.at;
      size_t end = start;
      while (!c.done() && c.peek() != ',' && !c.atLineEnd()) {
        const char ch = c.peek();
        c.next();
        if (ch != ' ' && ch != '\t') end = c.at;
      }
      field.text.assign(c.text.substr(start, end - start));
      if (field.text.empty()) field.column = rawColumn;
    }
    record.fields.push_back(std::move(field));
    record.endLine = c.line;
    record.endColumn = c.column;
    if (c.done()) return true;
    if (c.atLineEnd()) {
      c.skipLineEnd();
      return true;
    }
    commaColumn = c.column;  // a comma
    c.next();
  }
}

// The place of each of a kind's columns in the header's fields.
template <size_t N>
struct ColumnPlaces {
  std::array<std::optional<size_t>, N> places;
  size_t found = 0;
};

template <size_t N>
ColumnPlaces<N> findColumns(const std::vector<std::string>& header, const std::array<const char*, N>& columns) {
  ColumnPlaces<N> out;
  for (size_t k = 0; k < N; ++k) {
    for (size_t i = 0; i < header.size(); ++i) {
      if (header[i] == columns[k]) {
        out.places[k] = i;
        ++out.found;
        break;
      }
    }
  }
  return out;
}

template <size_t N>
std::string missingColumns(const ColumnPlaces<N>& found, const std::array<const char*, N>& columns) {
  std::string text;
  for (size_t k = 0; k < N; ++k) {
    if (!found.places[k]) text.append(text.empty() ? "" : ", ").append(columns[k]);
  }
  return text;
}

// The header's kind and the place of each wanted column; false with `problem` set.
bool readHeader(const Record& record, std::string_view lineText, const std::string& path, bool& points,
                std::vector<size_t>& places, std::string& problem) {
  std::vector<std::string> header;
  for (const Field& field : record.fields) header.push_back(lowerCase(field.text));
  // A column the region is read from may be named once only.
  for (size_t i = 0; i < header.size(); ++i) {
    bool wanted = false;
    for (const char* name : kBoxColumns) wanted = wanted || header[i] == name;
    for (const char* name : kPointColumns) wanted = wanted || header[i] == name;
    for (size_t k = 0; wanted && k < i; ++k) {
      if (header[k] == header[i]) {
        problem = at(path, record.fields[i].line, record.fields[i].column) + "the header names the column '" +
                  shownText(header[i]) + "' twice";
        return false;
      }
    }
  }
  const ColumnPlaces<5> box = findColumns(header, kBoxColumns);
  const ColumnPlaces<3> point = findColumns(header, kPointColumns);
  const bool isBox = box.found == kBoxColumns.size();
  const bool isPoint = point.found == kPointColumns.size();
  if (isBox && isPoint) {
    problem = at(path, record.line, 1) + "the header names the columns of both boxes (" + kHeaders +
              ") and points: leave out one kind's";
    return false;
  }
  if (!isBox && !isPoint) {
    // The kind it comes nearer to says what is missing.
    const bool nearerPoint = point.found > 0 && point.found * kBoxColumns.size() > box.found * kPointColumns.size();
    problem = at(path, record.line, 1) + "the first line must be the header, naming the columns " + kHeaders +
              " in any order; '" + shownText(lineText) + "' has no column " +
              (nearerPoint ? missingColumns(point, kPointColumns) : missingColumns(box, kBoxColumns));
    return false;
  }
  points = isPoint;
  places.clear();
  if (isPoint) {
    for (const auto& place : point.places) places.push_back(*place);
  } else {
    for (const auto& place : box.places) places.push_back(*place);
  }
  return true;
}

}  // namespace

bool parseRegionsText(std::string_view text, const std::string& path, std::vector<Region>& regions, RegionNames& names,
                      std::string& problem) {
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  Cursor cursor{text};
  bool haveHeader = false;
  bool points = false;
  std::vector<size_t> places;  // the header's place of each column the region is read from
  size_t columnCount = 0;
  size_t regionCount = 0;
  Record record;
  while (skipToRecord(cursor)) {
    const size_t start = cursor.at;
    if (!readRecord(cursor, record, path, problem)) return false;

    if (!haveHeader) {
      std::string_view lineText = text.substr(start, cursor.at - start);
      while (!lineText.empty() && (lineText.back() == '\n' || lineText.back() == '\r')) lineText.remove_suffix(1);
      if (!readHeader(record, trimmed(lineText), path, points, places, problem)) return false;
      columnCount = record.fields.size();
      haveHeader = true;
      continue;
    }

    const std::vector<Field>& fields = record.fields;
    if (fields.size() != columnCount) {
      // Too many: the comma that starts the first extra field; too few: just past the record's end.
      const bool many = fields.size() > columnCount;
      const size_t line = many ? fields[columnCount].line : record.endLine;
      const size_t column = many ? fields[columnCount].commaColumn : record.endColumn;
      problem = at(path, line, column) + std::to_string(fields.size()) + " field" + (fields.size() == 1 ? "" : "s") +
                " where the header has " + std::to_string(columnCount);
      return false;
    }

    const Field& nameField = fields[places[0]];
    Region region;
    region.kind = points ? RegionKind::Point : RegionKind::Box;
    region.origin = path + ":" + std::to_string(record.line);
    region.name = nameField.text;
    if (!checkRegionName(region.name, problem)) {
      problem = at(path, nameField.line, nameField.column) + problem;
      return false;
    }
    std::string_view texts[4];
    const size_t valueCount = places.size() - 1;
    for (size_t i = 0; i < valueCount; ++i) texts[i] = fields[places[i + 1]].text;
    const char* const* labels = points ? kPointColumns.data() + 1 : kBoxColumns.data() + 1;
    int badField = 0;
    if (!(points ? readPointCoordinates(texts, labels, region, badField, problem)
                 : readBoxBounds(texts, labels, region, badField, problem))) {
      const Field& bad = fields[places[static_cast<size_t>(badField) + 1]];
      problem = at(path, bad.line, bad.column) + problem;
      return false;
    }
    if (!claimRegionName(names, region.name, region.origin, problem)) {
      problem = at(path, nameField.line, nameField.column) + problem;
      return false;
    }
    if (regions.size() >= kMostRegions) {
      problem = at(path, record.line, 1) + "more than " + std::to_string(kMostRegions) +
                " regions, the most a run takes; split them over several runs";
      return false;
    }
    regions.push_back(std::move(region));
    ++regionCount;
  }
  if (!haveHeader) {
    problem = shownPath(path) + ": the file is empty; it must start with the header " + kHeaders;
    return false;
  }
  if (regionCount == 0) {
    problem = shownPath(path) + ": no region after the header line";
    return false;
  }
  return true;
}

bool readRegionsFile(const std::string& path, std::vector<Region>& regions, RegionNames& names, std::string& problem) {
  std::string text, why;
  if (!readInputFile(path, InputLines::Limited, text, why)) {
    problem = "--regions '" + shownPath(path) + "': " + why;
    return false;
  }
  return parseRegionsText(text, path, regions, names, problem);
}
