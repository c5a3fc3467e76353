// The run's tables (`--format table`): table + suffix holds the rows of every region's file of a CSV
// format the run writes after a leading region column (table.csv with csv, table.mean.csv with mean),
// so that one read of one file takes in the whole run; a format the run does not write has none. They are written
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

// The names of the tables a run with `formats` writes: none without table; with it table + suffix for
// every CSV format chosen (table.csv with csv, table.mean.csv with mean).
std::vector<std::string> runTableNames(const FormatSet& formats);

// Creates each table in the stage with its header: "region," and the format's header. False with
// `error` set when one cannot be created.
bool openRunTables(RunTables& tables, const FormatSet& formats, const StagedFiles& staged, std::string& error);

// Appends the region's rows to every table, each row after "NAME," (the name quoted as CSV quotes a
// field when it holds a comma, a quote or a line break). False with `error` set once a table has
// failed.
bool addRegionToTables(RunTables& tables, const RegionOutput& out, std::string& error);

// Writes out and closes every table, and lists each with its size in `files`. False with `error` set
// at the first that failed.
bool closeRunTables(RunTables& tables, std::vector<ManifestFile>& files, std::string& error);

// What the tables hold, for --help: "with table the table of each CSV format chosen (table.csv, ...:
// every region's rows after a region column)".
std::string runTablesHelp();

// What is wrong with `formats` when they ask for the run's tables and no CSV format to fill them; empty
// when nothing is.
std::string tablesWithoutRows(const FormatSet& formats);
