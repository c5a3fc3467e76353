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
  assign(tags.dataSetTag, "scPDSI.dat.");
  assign(tags.lastYearTag, std::to_string(kLastDataYear));
  assign(tags.recordFormatTag, "RFMT=(1x,i4,12f6.2)");
}

// A netCDF file's lines name its variable and its last year instead.
void netcdfTags(const DataSource& source, LineTags& tags) {
  assign(tags.dataSetTag, source.info.variable);
  assign(tags.lastYearTag, std::to_string(source.lastDataYear));
  assign(tags.recordFormatTag, "RFMT=(1x,i4,12f6.2)");
}

// The kind of the file by its first bytes: a regular file's (or a device's) read without moving its
// position; a pipe's read and kept in `pipeHead`, which the pass then reads first, since what is read of
// a pipe is gone from it. A pipe that ends sooner is judged by all it held.
DataFileKind kindOf(int fd, const struct stat& status, std::string& pipeHead) {
  if (S_ISREG(status.st_mode) || S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) {
    auto head = std::make_unique_for_overwrite<unsigned char[]>(kDataFileHeadBytes);
    const ssize_t n = pread(fd, head.get(), kDataFileHeadBytes, 0);
    return n < 0 ? DataFileKind::Text : sniffDataFile(head.get(), static_cast<size_t>(n));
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
  return sniffDataFile(reinterpret_cast<const unsigned char*>(pipeHead.data()), n);
}

bool openNetcdf(DataSource& source, const std::string& variable, std::string& error) {
  source.module = loadNetcdfModule(error);
  if (source.module == nullptr) return false;
  if (!source.module->openSource(source.path, variable, &source.netcdf, source.info, error)) return false;
  const NetcdfSourceInfo& info = source.info;
  source.grid = info.grid;
  source.firstDataYear = info.firstDataYear;
  source.firstDataMonth = info.firstDataMonth;
  source.monthCount = info.monthCount;
  source.lastDataYear = info.firstDataYear + static_cast<int32_t>((info.firstDataMonth - 1 + info.monthCount - 1) / 12);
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

bool openDataSource(const std::string& path, const std::string& variable, bool checkOnly, DataSource& source,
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
  source.kind = source.fd >= 0 ? kindOf(source.fd, source.status, source.pipeHead) : DataFileKind::Text;
  if (const char* problem = dataFileKindProblem(source.kind)) {
    error = "the data file " + shownPath(path) + " " + problem;
    return false;
  }
  if (source.kind == DataFileKind::Netcdf && (S_ISFIFO(source.status.st_mode) || S_ISSOCK(source.status.st_mode))) {
    error = "the data file " + shownPath(path) +
            " is a netCDF file coming through a pipe; netCDF files are read from a file: save it to one first";
    return false;
  }
  if (source.kind == DataFileKind::Netcdf) {
    // The library opens the file by its name; the descriptor is not needed.
    close(source.fd);
    source.fd = -1;
    return openNetcdf(source, variable, error);
  }
  if (!variable.empty()) {
    error = "--var " + shownText(variable) + ": the data file " + shownPath(path) +
            " is the fixed-width text file, which holds one variable";
    return false;
  }
  source.grid = kDataFileGrid;
  source.firstDataYear = kFirstDataYear;
  source.lastDataYear = kLastDataYear;
  source.monthCount = int64_t{kLastDataYear - kFirstDataYear + 1} * 12;
  textFileTags(source.tags);
  source.description = path;
  return true;
}
