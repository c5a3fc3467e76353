// The data an extraction reads: the fixed-width text file, or a netCDF file read through the netCDF
// module. Which kind a file is, is told by its content when it is opened; from then on only the
// kind's own operations know it, and the run sees a grid, its years, its tags and one pass.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "grid/grid.h"
#include "grid/grid_centres.h"
#include "netcdf/netcdf_module.h"
#include "output/line_tags.h"
#include "source/pass_values.h"
#include "textfile/read_layout.h"

// What the one pass reads, and what it is told and asks on the way.
struct PassRequest {
  const ReadLayout* layout = nullptr;  // the cells: every region's, each once
  int32_t yrmin = 0;                   // the span
  int32_t yearCount = 0;
  // Once the pass knows which of its cells have values (`hasValues` of a value of the layout; the
  // text file: from the span's first month, as the interactive program tells land from sea; a file
  // read cell by cell: from every month of the span), the regions choose among them (a point its
  // cell) and say which cells the pass reads on to the end (`readOn`, per value of the layout; the
  // text file passes over the fields of the others). Empty: every cell with values is read on.
  std::function<void(const std::function<bool(int64_t value)>& hasValues, std::vector<uint8_t>& readOn)> choose;
  // Which regions need cell (row, column) (column 0: any cell of the row), for a message about it.
  std::function<std::string(int32_t row, int32_t column)> readersOf;
  // When set: the land (1) and sea (0) of the whole grid, row-major, for the pictures: the text
  // file's first month, which every pass goes by; a netCDF file's first month of the span.
  std::vector<uint8_t>* firstMonthLand = nullptr;
  // A folder where values beyond `spillAbove` bytes may be kept in a file (-1: none), see
  // CellValues::spillAbove.
  int spillFolder = -1;
  size_t spillAbove = 0;
  // Told how far the pass has got: `done` of `total`, in units of the source's choosing.
  std::function<void(int64_t done, int64_t total)> progress;
};

struct DataSource;

// One kind of data file: its operations, chosen when the file is opened. A table of operations rather
// than a class to derive from, as the netCDF module's entry points are: what every stage reads of a
// source is plain data (its grid, years, tags, descriptions), and only the pass and the closing
// differ between kinds; each kind keeps its open file and what its pass read behind `state`, which
// its own operations alone look at. A pass that adds each month into the regions' sums instead of
// keeping every cell's series would be one more operation here, beside `pass`.
struct SourceOperations {
  // The one pass over every month of the span for the cells `request` names. `values` then shows
  // what it read until the source is closed; `warnings` gets what the user should know of the
  // values, one line each. False with `error` one line naming the file.
  bool (*pass)(DataSource& source, const PassRequest& request, PassValues& values, std::vector<std::string>& warnings,
               std::string& error);
  // Closes the file and gives back what the pass read.
  void (*close)(DataSource& source);
};

struct DataSource {
  std::string path;
  struct stat status {};
  Grid grid;
  GridCentres centres;                          // the centres of its cells as its axes give them
  int32_t firstDataYear = 0, lastDataYear = 0;  // the years the file's months touch
  LineTags tags;                                // of the .TSF header and .XY lines
  bool hundredths = true;   // values are the text file's hundredths: the CSV prints them with the .TSF's digits
  std::string description;  // what was read and how, for the manifest and the netCDF files' source
  // What the values are, as the run's netCDF files name and describe them.
  std::string variable, longName, units, title;
  // How the run's netCDF files hold the values: packed as a netCDF file holds them, or as floats.
  NetcdfValueForm valueForm;
  // The time axis of a netCDF file, for the run's netCDF files: its units and calendar, and a time and
  // its bounds (two a month) for every month of the years it touches, from January of firstDataYear;
  // empty for the text file, whose outputs take the middle of each month of the standard calendar.
  std::string timeUnits, calendar;
  std::vector<double> monthTimes, monthBounds;
  // A cell is land when it has a value in the span (a file read cell by cell), not by the sea marker
  // of the span's first month (the text file): a point's messages then speak of values in the span.
  bool landByValues = false;
  // For the manifest, of a file that holds several variables: the one read and how its values
  // decode; empty for the text file, which holds one.
  std::string variableRead, decoding;
  // Opening failed for something the user has to say (which of several variables to read).
  bool usageProblem = false;
  // Opening failed on what the file says of its values (attributes or times that make no sense): the
  // file's maker's to mend, and nothing was read.
  bool inputRefused = false;
  const SourceOperations* operations = nullptr;
  void* state = nullptr;  // the kind's own

  DataSource() = default;
  DataSource(const DataSource&) = delete;
  DataSource& operator=(const DataSource&) = delete;
  ~DataSource();
};

// Opens the data file at `path`: the text file is opened for reading (of a FIFO or a pipe its first
// bytes are read to tell its kind, and kept for the pass); a netCDF file through the module,
// with what `request` asks of it (its variable, a missing value it leaves undeclared). With `checkOnly`
// (a dry run) a FIFO is not opened at all: opening it would wait for a writer. False with `error` set:
// a file that is missing or cannot be opened, a folder, a gzipped or other file that is neither kind,
// text whose first line is no record of the data file, a netCDF file in a pipe, a netCDF file that does
// not read as a monthly grid, a request the text file cannot take (a variable, a missing value), or a
// module that cannot be loaded.
bool openDataSource(const std::string& path, const NetcdfOpenRequest& request, bool checkOnly, DataSource& source,
                    std::string& error);

// What the outputs of a run over years yrmin..yrmin + yearCount - 1 say of the data beyond its
// variable: how its values are held, and a netCDF file's time axis over the span in its own units and
// calendar (the text file leaves the axis to the writers).
void describeForOutputs(const DataSource& source, int32_t yrmin, int32_t yearCount, RunInfo& info);

// The one pass (see SourceOperations::pass).
inline bool readPass(DataSource& source, const PassRequest& request, PassValues& values,
                     std::vector<std::string>& warnings, std::string& error) {
  return source.operations->pass(source, request, values, warnings, error);
}
