#include "source/data_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "grid/data_file_layout.h"
#include "text/shown_text.h"

namespace {

// The tags of the text file's lines: its data set and its last year.
void textFileTags(LineTags& tags) {
  assign(tags.dataSet, "scPDSI.dat.");
  assign(tags.lastYear, std::to_string(kLastDataYear));
  assign(tags.recordFormat, "RFMT=(1x,i4,12f6.2)");
}

// A netCDF file's lines name its variable and its last year instead.
void netcdfTags(const DataSource& source, LineTags& tags) {
  assign(tags.dataSet, source.info.variable);
  assign(tags.lastYear, std::to_string(source.lastYear));
  assign(tags.recordFormat, "RFMT=(1x,i4,12f6.2)");
}

// A text line from a file as a message shows it: in quotes, fit for the terminal, "..." where it was cut.
std::string shownLine(const std::string& line) {
  return "'" + shownText(line) + (line.size() >= kShownLineLength ? "...'" : "'");
}

// Why text that cannot be the data file is not, for a message after the file's name; "" when it may be.
std::string textProblem(const TextHeadVerdict& verdict) {
  const std::string neither = "is neither the fixed-width text data file nor a netCDF file: its first line is ";
  switch (verdict.kind) {
    case TextHead::MayBeData:
      return "";
    case TextHead::Empty:
      return "is empty";
    case TextHead::Csv:
      return neither + shownLine(verdict.firstLine) + ", a line of a CSV file (a regions file goes with --regions)";
    case TextHead::Json:
      return neither + shownLine(verdict.firstLine) + ", the start of a JSON file (GeoJSON goes with --polygons)";
    case TextHead::OtherText:
      return neither + shownLine(verdict.firstLine) + ", where the data file's lines are 720 numbers of 6 characters";
  }
  return "";
}

// The kind of the file by its first bytes, and for text what its first line says (`problem`): a regular
// file's (or a device's) read without moving its position; a pipe's read and kept in `pipeHead`, which
// the pass then reads first, since what is read of a pipe is gone from it. A pipe that ends sooner is
// judged by all it held.
DataFileKind kindOf(int fd, const struct stat& status, std::string& pipeHead, std::string& problem) {
  if (S_ISREG(status.st_mode) || S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) {
    auto head = std::make_unique_for_overwrite<unsigned char[]>(kDataFileHeadBytes);
    const ssize_t n = pread(fd, head.get(), kDataFileHeadBytes, 0);
    if (n < 0) return DataFileKind::Text;
    const DataFileKind kind = sniffDataFile(head.get(), static_cast<size_t>(n));
    if (kind == DataFileKind::Text && S_ISREG(status.st_mode)) {
      const bool whole = static_cast<size_t>(n) < kDataFileHeadBytes && status.st_size == n;
      problem = textProblem(judgeTextHead(head.get(), static_cast<size_t>(n), whole));
    }
    return kind;
  }
  pipeHead.resize(kDataFileHeadBytes);
  size_t n = 0;
  while (n < pipeHead.size()) {
    const ssize_t got = read(fd, pipeHead.data() + n, pipeHead.size() - n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // a failed read is the pass's to meet and report
    n += static_cast<size_t>(got);
  }
  pipeHead.resize(n);
  const auto* const head = reinterpret_cast<const unsigned char*>(pipeHead.data());
  const DataFileKind kind = sniffDataFile(head, n);
  if (kind == DataFileKind::Text) problem = textProblem(judgeTextHead(head, n, n < kDataFileHeadBytes));
  return kind;
}

bool openNetcdf(DataSource& source, const NetcdfOpenRequest& request, std::string& error) {
  source.module = loadNetcdfModule(error);
  if (source.module == nullptr) return false;
  if (!source.module->openSource(source.path, request, &source.netcdf, source.info, error)) return false;
  const NetcdfSourceInfo& info = source.info;
  source.grid = info.grid;
  source.centres = info.centres;
  source.firstYear = info.firstYear;
  source.firstMonth = info.firstMonth;
  source.monthCount = info.monthCount;
  source.lastYear = info.firstYear + static_cast<int32_t>((info.firstMonth - 1 + info.monthCount - 1) / 12);
  source.hundredths = false;
  netcdfTags(source, source.tags);
  source.description = source.path + ": variable " + info.variable +
                       (info.longName.empty() ? "" : " (" + info.longName + ")") + "; " + info.time + "; " +
                       info.decoding + "; " + info.storage;
  return true;
}

}  // namespace

DataSource::~DataSource() {
  if (netcdf != nullptr) module->closeSource(netcdf);
  if (fd >= 0) close(fd);
}

bool openDataSource(const std::string& path, const NetcdfOpenRequest& request, bool checkOnly, DataSource& source,
                    std::string& error) {
  source.path = path;
  const bool stream =
      stat(path.c_str(), &source.status) == 0 && (S_ISFIFO(source.status.st_mode) || S_ISSOCK(source.status.st_mode));
  if (!(stream && checkOnly)) {
    source.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (source.fd < 0 || fstat(source.fd, &source.status) != 0) {
      error = "cannot open the data file " + shownPath(path) + ": " + std::strerror(errno);
      return false;
    }
  } else if (access(path.c_str(), R_OK) != 0) {
    error = "cannot open the data file " + shownPath(path) + ": " + std::strerror(errno);
    return false;
  }
  if (S_ISDIR(source.status.st_mode)) {
    error = "the data file " + shownPath(path) + " is a folder";
    return false;
  }
  std::string textIsNot;
  source.kind = source.fd >= 0 ? kindOf(source.fd, source.status, source.pipeHead, textIsNot) : DataFileKind::Text;
  if (const char* problem = dataFileKindProblem(source.kind)) {
    error = "the data file " + shownPath(path) + " " + problem;
    return false;
  }
  if (source.kind == DataFileKind::Netcdf && (S_ISFIFO(source.status.st_mode) || S_ISSOCK(source.status.st_mode))) {
    error = "the data file " + shownPath(path) +
            " is a netCDF file coming through a pipe; netCDF files are read from a file: save it to one first";
    return false;
  }
  if (!textIsNot.empty()) {
    error = "the data file " + shownPath(path) + " " + textIsNot;
    return false;
  }
  if (source.kind == DataFileKind::Netcdf) {
    // The library opens the file by its name; the descriptor is not needed.
    close(source.fd);
    source.fd = -1;
    return openNetcdf(source, request, error);
  }
  if (!request.variable.empty()) {
    error = "--var " + shownText(request.variable) + ": the data file " + shownPath(path) +
            " is the fixed-width text file, which holds one variable";
    return false;
  }
  if (request.missing) {
    error = "--missing: the data file " + shownPath(path) +
            " is the fixed-width text file, which marks a missing month -99.99 itself";
    return false;
  }
  source.grid = kDataFileGrid;
  source.centres = regularCentres(kDataFileGrid);
  source.firstYear = kFirstDataYear;
  source.lastYear = kLastDataYear;
  source.monthCount = int64_t{kLastDataYear - kFirstDataYear + 1} * 12;
  textFileTags(source.tags);
  source.description = path;
  return true;
}

void describeForOutputs(const DataSource& source, int32_t firstYear, int32_t yearCount, RunInfo& info) {
  if (source.kind != DataFileKind::Netcdf) return;
  const NetcdfSourceInfo& file = source.info;
  info.variable = file.variable;
  info.longName = file.longName.empty() ? file.variable : file.longName;
  info.units = file.units.empty() ? "1" : file.units;
  info.title = info.longName;
  info.valueForm = file.valueForm;
  // The span's months among those of the years the file touches.
  const size_t first = static_cast<size_t>(firstYear - source.firstYear) * 12;
  const size_t months = static_cast<size_t>(yearCount) * 12;
  if (file.monthTimes.size() < first + months || file.monthBounds.size() < 2 * (first + months)) return;
  info.timeUnits = file.timeUnits;
  info.calendar = file.calendar.empty() ? "standard" : file.calendar;
  info.times.assign(file.monthTimes.begin() + static_cast<std::ptrdiff_t>(first),
                    file.monthTimes.begin() + static_cast<std::ptrdiff_t>(first + months));
  info.timeBounds.assign(file.monthBounds.begin() + static_cast<std::ptrdiff_t>(2 * first),
                         file.monthBounds.begin() + static_cast<std::ptrdiff_t>(2 * (first + months)));
}
