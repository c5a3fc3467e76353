// Which kind a data file is, told from its first bytes, and the kind's own source opened for it.
#include "source/data_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "grid/data_file_kind.h"
#include "source/netcdf_source.h"
#include "source/text_source.h"
#include "text/shown_text.h"

namespace {

// A text line from a file as a message shows it: in quotes, fit for the terminal, "..." where it was cut.
std::string shownLine(const std::string& line) {
  std::string out = "'";
  out += shownText(line);
  out += line.size() >= kShownLineLength ? "...'" : "'";
  return out;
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

// Why the file at `path` (open as `fd`, -1 when a dry run leaves a FIFO unopened) cannot be read as
// either kind, or nothing; `kind` and `pipeHead` say what its first bytes told.
std::string kindProblem(int fd, const struct stat& status, DataFileKind& kind, std::string& pipeHead) {
  if (S_ISDIR(status.st_mode)) return "is a folder";
  std::string textIsNot;
  kind = fd >= 0 ? kindOf(fd, status, pipeHead, textIsNot) : DataFileKind::Text;
  if (const char* problem = dataFileKindProblem(kind)) return problem;
  if (kind == DataFileKind::Netcdf && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode))) {
    return "is a netCDF file coming through a pipe; netCDF files are read from a file: save it to one first";
  }
  return textIsNot;
}

}  // namespace

DataSource::~DataSource() {
  if (operations != nullptr) operations->close(*this);
}

bool openDataSource(const std::string& path, const NetcdfOpenRequest& request, bool checkOnly, DataSource& source,
                    std::string& error) {
  source.path = path;
  const bool stream =
      stat(path.c_str(), &source.status) == 0 && (S_ISFIFO(source.status.st_mode) || S_ISSOCK(source.status.st_mode));
  int fd = -1;
  if (!(stream && checkOnly)) {
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || fstat(fd, &source.status) != 0) {
      error = "cannot open the data file " + shownPath(path) + ": " + std::strerror(errno);
      if (fd >= 0) close(fd);
      return false;
    }
  } else if (access(path.c_str(), R_OK) != 0) {
    error = "cannot open the data file " + shownPath(path) + ": " + std::strerror(errno);
    return false;
  }
  DataFileKind kind = DataFileKind::Text;
  std::string pipeHead;
  if (const std::string problem = kindProblem(fd, source.status, kind, pipeHead); !problem.empty()) {
    if (fd >= 0) close(fd);
    error = "the data file " + shownPath(path) + " " + problem;
    return false;
  }
  if (kind == DataFileKind::Netcdf) {
    close(fd);  // the library opens the file by its name
    return openNetcdfSource(source, request, error);
  }
  return openTextSource(source, fd, std::move(pipeHead), request, error);
}

void describeForOutputs(const DataSource& source, int32_t yrmin, int32_t yearCount, RunInfo& info) {
  info.valueForm = source.valueForm;
  // The span's months among those of the years the file touches.
  const size_t first = static_cast<size_t>(yrmin - source.firstDataYear) * 12;
  const size_t months = static_cast<size_t>(yearCount) * 12;
  if (source.monthTimes.size() < first + months || source.monthBounds.size() < 2 * (first + months)) return;
  info.timeUnits = source.timeUnits;
  info.calendar = source.calendar;
  info.times.assign(source.monthTimes.begin() + static_cast<std::ptrdiff_t>(first),
                    source.monthTimes.begin() + static_cast<std::ptrdiff_t>(first + months));
  info.timeBounds.assign(source.monthBounds.begin() + static_cast<std::ptrdiff_t>(2 * first),
                         source.monthBounds.begin() + static_cast<std::ptrdiff_t>(2 * (first + months)));
}
