/*
 * Builds manifest.json as text in a std::string and writes it through a BufferedWriter. Small
 * helpers append JSON pieces, indented two blanks per level: string escapes text, number prints
 * the shortest form that reads back, member writes one key and value, and openBlock and closeBlock
 * bracket objects and arrays. Each takes a last flag that drops the trailing comma. writeManifest
 * writes the top-level members, then each region through region, handing the text to the file
 * after every region, and ends with the run's files.
 */
#include "writers/manifest.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <type_traits>

#include "text/buffered_writer.h"
#include "text/utf8.h"

namespace {

void string(std::string& out, std::string_view text) {
  out += '"';
  for (size_t at = 0; at < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++at;
    } else if (c < 0x20 || c == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
      ++at;
    } else if (const size_t length = utf8Length(text, at); length == 0) {
      out += "\\ufffd";  // a byte that is not UTF-8 (paths may hold any bytes; JSON text may not)
      ++at;
    } else {
      out.append(text, at, length);
      at += length;
    }
  }
  out += '"';
}

template <typename Number>
void number(std::string& out, Number value) {
  // JSON has no NaN or infinity, so those print as null; integers skip the check.
  if constexpr (std::is_floating_point_v<Number>) {
    if (!std::isfinite(value)) {
      out += "null";
      return;
    }
  }
  char text[64];
  // to_chars without a format gives the shortest text that reads back as the same value; 64
  // characters hold any double.
  const auto [end, ignored] = std::to_chars(text, text + sizeof text, value);
  (void)ignored;
  out.append(text, end);
}

// "KEY": at the given depth of indentation.
void key(std::string& out, int depth, std::string_view name) {
  out.append(static_cast<size_t>(depth) * 2, ' ');
  string(out, name);
  out += ": ";
}

template <typename Value>
void member(std::string& out, int depth, std::string_view name, const Value& value, bool last = false) {
  key(out, depth, name);
  // bool is tested first because it is also arithmetic and would otherwise print as 1 or 0.
  if constexpr (std::is_same_v<Value, bool>) {
    out += value ? "true" : "false";
  } else if constexpr (std::is_arithmetic_v<Value>) {
    number(out, value);
  } else {
    string(out, value);
  }
  out += last ? "\n" : ",\n";
}

void openBlock(std::string& out, int depth, std::string_view name, char bracket) {
  key(out, depth, name);
  out += bracket;
  out += '\n';
}

void closeBlock(std::string& out, int depth, char bracket, bool last = false) {
  out.append(static_cast<size_t>(depth) * 2, ' ');
  out += bracket;
  out += last ? "\n" : ",\n";
}

// "files": [{"name": ..., "size": ...}, ...] at the given depth.
void files(std::string& out, int depth, const std::vector<ManifestFile>& list, bool last) {
  // An empty list goes on one line as [] rather than as an opened and closed block.
  if (list.empty()) {
    key(out, depth, "files");
    out += last ? "[]\n" : "[],\n";
    return;
  }
  openBlock(out, depth, "files", '[');
  for (size_t i = 0; i < list.size(); ++i) {
    out.append(static_cast<size_t>(depth + 1) * 2, ' ');
    out += "{\"name\": ";
    string(out, list[i].name);
    out += ", \"size\": ";
    number(out, list[i].size);
    out += i + 1 < list.size() ? "},\n" : "}\n";
  }
  closeBlock(out, depth, ']', last);
}

void region(std::string& out, const ManifestRegion& r, bool last) {
  // Region objects sit at depth 2 inside the regions array, so their members are at depth 3.
  out += "    {\n";
  member(out, 3, "name", r.name);
  member(out, 3, "file_stem", r.fileStem);
  member(out, 3, "kind", std::string_view(r.kind));
  openBlock(out, 3, "input", '{');
  for (size_t i = 0; i < r.inputTexts.size(); ++i) {
    // A text input is the last member only when no number inputs follow it.
    member(out, 4, r.inputTexts[i].name, r.inputTexts[i].text, r.input.empty() && i + 1 == r.inputTexts.size());
  }
  for (size_t i = 0; i < r.input.size(); ++i) {
    const NamedNumber& given = r.input[i];
    const bool lastInput = i + 1 == r.input.size();
    if (given.single) {
      // Printing the value as a float gives the float's shortest text: a bound read as the float
      // 0.1 prints as 0.1, not as its double widening 0.10000000149011612.
      member(out, 4, given.name, static_cast<float>(given.value), lastInput);
    } else {
      member(out, 4, given.name, given.value, lastInput);
    }
  }
  closeBlock(out, 3, '}');
  openBlock(out, 3, "window", '{');
  member(out, 4, "row_first", r.rowFirst);
  member(out, 4, "row_last", r.rowLast);
  member(out, 4, "col_first", r.colFirst);
  member(out, 4, "col_last", r.colLast);
  member(out, 4, "col_first2", r.colFirst2);
  member(out, 4, "col_last2", r.colLast2);
  member(out, 4, "crosses_date_line", r.crossesDateLine, true);
  closeBlock(out, 3, '}');
  member(out, 3, "cells_defined", r.cellsDefined);
  member(out, 3, "cells_saved", r.cellsSaved);
  if (r.outsideShare > 0) member(out, 3, "outside_share", r.outsideShare);
  if (r.choosesCell) {
    if (r.chosen) {
      openBlock(out, 3, "cell", '{');
      member(out, 4, "row", r.chosen->row);
      member(out, 4, "column", r.chosen->column);
      member(out, 4, "lon", r.chosen->lon);
      member(out, 4, "lat", r.chosen->lat);
      member(out, 4, "distance_km", r.chosen->distanceKm, true);
      closeBlock(out, 3, '}');
    } else {
      key(out, 3, "cell");
      // The comma is needed because files always follows.
      out += "null,\n";
    }
  }
  if (!r.warning.empty()) member(out, 3, "warning", r.warning);
  files(out, 3, r.files, true);
  out += last ? "    }\n" : "    },\n";
}

}  // namespace

// Copies the region's description and derives the frame from its cells. Rows come from the first
// and last cell. Columns come from the first row, whose first colCount1 cells are segment 1 and
// whose next colCount2 cells are segment 2. This needs the cells in row order and at least
// colCount1 + colCount2 of them.
ManifestRegion manifestRegion(const RegionData& region, int64_t cellsSaved) {
  ManifestRegion m;
  m.name = region.name;
  m.fileStem = region.fileStem;
  m.kind = region.kind;
  m.inputTexts = region.inputTexts;
  m.input = region.input;
  // The frame's first and last rows and columns, from its cells: segment 1 starts each row, segment 2
  // follows it.
  const int32_t c1 = region.colCount1;
  const int32_t c2 = region.colCount2;
  const auto& cells = region.cells;
  if (!cells.empty()) {
    m.rowFirst = cells.front().row;
    m.rowLast = cells.back().row;
    if (c1 > 0) {
      m.colFirst = cells[0].column;
      m.colLast = cells[static_cast<size_t>(c1) - 1].column;
    }
    if (c2 > 0) {
      m.colFirst2 = cells[static_cast<size_t>(c1)].column;
      m.colLast2 = cells[static_cast<size_t>(c1 + c2) - 1].column;
    }
  }
  m.crossesDateLine = region.crossesDateLine;
  m.cellsDefined = region.cellsDefined;
  m.cellsSaved = cellsSaved;
  m.outsideShare = region.outsideShare;
  m.choosesCell = region.choosesCell;
  m.chosen = region.chosen;
  m.credit = region.credit;
  return m;
}

std::string isoUtc(int64_t secondsSinceEpoch) {
  const std::time_t time = static_cast<std::time_t>(secondsSinceEpoch);
  std::tm parts{};
  char text[64];
  // A time gmtime_r cannot break down, or a text that does not fit, yields an empty string.
  if (gmtime_r(&time, &parts) == nullptr || std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts) == 0) {
    return {};
  }
  return text;
}

bool writeManifest(const Manifest& manifest, const std::string& path, std::string& error) {
  BufferedWriter file;
  if (!createWriter(file, path)) {
    error = writerError(file);
    return false;
  }
  std::string out = "{\n";
  member(out, 1, "program", std::string_view("gridsifter"));
  member(out, 1, "version", manifest.version);
  member(out, 1, "command_line", manifest.commandLine);
  openBlock(out, 1, "data_file", '{');
  member(out, 2, "path", manifest.dataPath);
  member(out, 2, "size", manifest.dataSize);
  if (!manifest.dataVariable.empty()) {
    member(out, 2, "variable", manifest.dataVariable);
    member(out, 2, "decoding", manifest.dataDecoding);
  }
  member(out, 2, "modified", manifest.dataModified, true);
  closeBlock(out, 1, '}');
  openBlock(out, 1, "span", '{');
  member(out, 2, "first_year", manifest.yrmin);
  member(out, 2, "last_year", manifest.yrmax, true);
  closeBlock(out, 1, '}');
  std::vector<std::string_view> credits;
  for (const ManifestRegion& r : manifest.regions) {
    // Each credit is kept once, in order of first appearance; the search runs over the distinct
    // credits seen so far.
    if (!r.credit.empty() && std::find(credits.begin(), credits.end(), r.credit) == credits.end()) {
      credits.push_back(r.credit);
    }
  }
  if (!credits.empty()) {
    openBlock(out, 1, "credits", '[');
    for (size_t i = 0; i < credits.size(); ++i) {
      out += "    ";
      string(out, credits[i]);
      out += i + 1 < credits.size() ? ",\n" : "\n";
    }
    closeBlock(out, 1, ']');
  }
  if (manifest.regions.empty()) {
    key(out, 1, "regions");
    // Not last, because the run's files follow.
    out += "[],\n";
  } else {
    openBlock(out, 1, "regions", '[');
    for (size_t i = 0; i < manifest.regions.size(); ++i) {
      region(out, manifest.regions[i], i + 1 == manifest.regions.size());
      // Thousands of regions make a large text: it goes to the file piece by piece.
      append(file, out);
      out.clear();
    }
    closeBlock(out, 1, ']');
  }
  files(out, 1, manifest.files, true);
  out += "}\n";
  append(file, out);
  if (!closeWriter(file)) {
    error = writerError(file);
    return false;
  }
  return true;
}
