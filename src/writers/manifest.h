// manifest.json: what a run of `gridsifter extract` read, what it was asked for, and what it wrote,
// for scripts that pick up its files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "regions/region_data.h"

struct ManifestFile {
  std::string name;  // as written in the output folder, e.g. "alps.TSF"
  int64_t size = 0;  // in bytes
};

struct ManifestRegion {
  std::string name;      // as given
  std::string fileStem;  // its files' names start with it
  std::string kind;      // "box", "point", "polygon"
  // As given: a polygon's file or AR6 acronym (texts); a box's bounds as read (single precision), a
  // point's coordinates, a polygon's feature (numbers).
  std::vector<NamedText> inputTexts;
  std::vector<NamedNumber> input;
  // The resolved frame in grid indices (rows north to south, columns west to east); columns 2 are the
  // part west of the 180-degree meridian when the frame crosses it.
  int32_t rowFirst = 0, rowLast = 0, colFirst = 0, colLast = 0, colFirst2 = 0, colLast2 = 0;
  bool crossesDateLine = false;
  int64_t cellsDefined = 0;
  int64_t cellsSaved = 0;
  double outsideShare = 0;  // the share of its area outside the data's grid; listed when above 0
  // A region resolved to one chosen cell lists it ("cell"), or null when none was found.
  bool choosesCell = false;
  std::optional<ChosenCell> chosen;
  std::string credit;  // whom the region's definition is owed to; the manifest lists each once
  std::vector<ManifestFile> files;
  // Said of a region without any land cell, and what its files hold then; empty otherwise.
  std::string warning;
};

struct Manifest {
  std::string version;       // "1.1.0"
  std::string commandLine;   // as the program was started, quoted for a POSIX shell
  std::string dataPath;      // absolute, symbolic links resolved
  int64_t dataSize = 0;      // in bytes
  std::string dataModified;  // ISO 8601 UTC, e.g. "2017-06-30T12:00:00Z"
  // A netCDF data file: the variable read, and how its values were decoded (empty for the text file).
  std::string dataVariable;
  std::string dataDecoding;
  int32_t yrmin = 0, yrmax = 0;  // the span
  std::vector<ManifestRegion> regions;
  // The files of the whole run (overview.svg, table.csv, ...). The next run into the folder removes
  // what this run wrote and it does not write again.
  std::vector<ManifestFile> files;
};

// The manifest's entry of a region (its files still to be listed).
ManifestRegion manifestRegion(const RegionData& region, int64_t cellsSaved);

// A time in seconds since 1970-01-01 UTC as ISO 8601, e.g. "2017-06-30T12:00:00Z" (for dataModified).
std::string isoUtc(int64_t secondsSinceEpoch);

// Writes the manifest as JSON, indented by two blanks, to `path`, which must not exist yet. A run
// whose regions owe their definition to someone lists each credit once under "credits". Strings
// are escaped so that any command line or path gives valid JSON (bytes that are not UTF-8 become
// U+FFFD); numbers are written in the fewest digits that read back as the same value; a number
// that is not finite is written as null. False on failure, with `error` saying what failed.
bool writeManifest(const Manifest& manifest, const std::string& path, std::string& error);
