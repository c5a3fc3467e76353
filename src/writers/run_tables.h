// The run's tables (`--format table`): table.csv holds the rows of every region's CSV file after a
// leading region column, and likewise table + suffix every other CSV format the run writes
// (table.mean.csv with mean), so that one read of one file takes in the whole run. They are written
// region by region as the regions' own files are: nothing of a region is kept once it is written.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "commit/staged_files.h"
#include "text/buffered_writer.h"
#include "writers/manifest.h"
#include "writers/output_formats.h"

struct RunTable {
  size_t format = 0;  // the CSV format whose rows it holds
  std::string name;   // "table.csv", "table.mean.csv"
  BufferedWriter file;
};

struct RunTables {
  std::vector<std::unique_ptr<RunTable>> tables;
};

// The names of the tables a run with `formats` writes: none without table; with it table.csv, and
// table + suffix for every other CSV format chosen.
std::vector<std::string> runTableNames(const FormatSet& formats);

// Creates each table in the stage with its header: "region," and the format's header. False with
// `error` set when one cannot be created.
bool openRunTables(RunTables& tables, const FormatSet& formats, const StagedFiles& staged, std::string& error);

// Appends the region's rows to every table, each row after "NAME,". False with `error` set once a
// table has failed.
bool addRegionToTables(RunTables& tables, const RegionOutput& out, std::string& error);

// Writes out and closes every table, and lists each with its size in `files`. False with `error` set
// at the first that failed.
bool closeRunTables(RunTables& tables, std::vector<ManifestFile>& files, std::string& error);

// What the tables hold, for --help: "table.csv with table (every region's rows after a region column;
// with mean also table.mean.csv)".
std::string runTablesHelp();
