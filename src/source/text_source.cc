// The text file's pass: the years before the span passed over, January of the first year decides land
// and the points' cells, later months read the kept cells only; the file's first month gives the
// pictures' land on the way, so that a pipe is read once.
#include "source/text_source.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

#include "grid/data_file_layout.h"
#include "source/data_file.h"
#include "source/text_read_failure.h"
#include "text/shown_text.h"
#include "textfile/data_reader.h"

namespace {

struct TextFile {
  int fd = -1;
  std::string pipeHead;   // what was read of a pipe to tell its kind, which the pass reads first
  CellValues cellValues;  // what the pass read
};

TextFile& textFile(DataSource& source) { return *static_cast<TextFile*>(source.state); }

// After January of the first year the regions choose; the cells they do not keep are passed over.
StoredCellChoice keptCells(const PassRequest& request) {
  if (!request.choose) return {};
  return [&request](const CellValues&, std::vector<LaterMonths>& later) {
    std::vector<uint8_t> readOn(later.size(), 0);
    request.choose([&later](int64_t value) { return later[static_cast<size_t>(value)] == LaterMonths::Store; }, readOn);
    for (size_t i = 0; i < later.size(); ++i) {
      if (readOn[i] == 0) later[i] = LaterMonths::PassOver;
    }
  };
}

bool passOverText(DataSource& source, const PassRequest& request, PassValues& values, std::vector<std::string>&,
                  std::string& error) {
  TextFile& file = textFile(source);
  CellValues& cells = file.cellValues;
  cells.spillFolder = request.spillFolder;
  cells.spillAbove = request.spillAbove;
  const int64_t recordsToSkip = int64_t{request.yrmin - kFirstDataYear} * kRecordsPerYear;
  const int64_t total = std::max<int64_t>(
      1, std::min<int64_t>(source.status.st_size,
                           (recordsToSkip + int64_t{request.yearCount} * kRecordsPerYear) * kRecordLength));
  PassExtras extras;
  extras.recordLimit = kDataRecordLimit;
  extras.recordLength = kRecordLength - 1;
  extras.alreadyRead = file.pipeHead;
  extras.firstMonthLand = request.firstMonthLand;
  ReadProgress progress;
  if (request.progress) progress = [&request, total](int64_t bytes) { request.progress(bytes, total); };
  const ReadOutcome outcome = readCells(file.fd, *request.layout, recordsToSkip, request.yearCount, cells,
                                        keptCells(request), progress, extras);
  if (outcome.kind != ReadOutcome::Kind::Done) {
    error = describeReadFailure(outcome, source.path, request.readersOf, extras.recordLimit);
    return false;
  }
  values = PassValues{request.layout, &cells, nullptr, request.yrmin, request.yearCount, source.hundredths};
  return true;
}

void closeText(DataSource& source) {
  TextFile* const file = static_cast<TextFile*>(source.state);
  // The values go back however the run ends, so that a leak check at its end finds nothing lost.
  releaseCellValues(file->cellValues);
  if (file->fd >= 0) close(file->fd);
  delete file;
  source.state = nullptr;
}

const SourceOperations kTextFile{passOverText, closeText};

// The tags of the text file's lines: its data set and its last year.
void textFileTags(LineTags& tags) {
  assign(tags.dataSetTag, "scPDSI.dat.");
  assign(tags.lastYearTag, std::to_string(kLastDataYear));
  assign(tags.recordFormatTag, "RFMT=(1x,i4,12f6.2)");
}

}  // namespace

bool openTextSource(DataSource& source, int fd, std::string pipeHead, const NetcdfOpenRequest& request,
                    std::string& error) {
  source.state = new TextFile{fd, std::move(pipeHead), {}};
  source.operations = &kTextFile;
  if (!request.variable.empty()) {
    error = "--var " + shownText(request.variable) + ": the data file " + shownPath(source.path) +
            " is the fixed-width text file, which holds one variable";
    return false;
  }
  if (request.missing) {
    error = "--missing: the data file " + shownPath(source.path) +
            " is the fixed-width text file, which marks a missing month -99.99 itself";
    return false;
  }
  source.grid = kDataFileGrid;
  source.centres = regularCentres(kDataFileGrid);
  source.firstDataYear = kFirstDataYear;
  source.lastDataYear = kLastDataYear;
  source.hundredths = true;
  textFileTags(source.tags);
  source.description = source.path;
  source.variable = kDataVariable;
  source.longName = kDataLongName;
  source.units = kDataUnits;
  source.title = kDataTitle;
  return true;
}
