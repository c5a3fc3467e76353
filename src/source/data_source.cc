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

// Why the file at `path` (open as `fd`, -1 when a dry run leaves a FIFO unopened) cannot be read as
// either kind, or nothing; `kind` and `pipeHead` say what its first bytes told.
const char* kindProblem(int fd, const struct stat& status, DataFileKind& kind, std::string& pipeHead) {
  if (S_ISDIR(status.st_mode)) return "is a folder";
  kind = fd >= 0 ? kindOf(fd, status, pipeHead) : DataFileKind::Text;
  if (const char* problem = dataFileKindProblem(kind)) return problem;
  if (kind == DataFileKind::Netcdf && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode))) {
    return "is a netCDF file coming through a pipe; netCDF files are read from a file: save it to one first";
  }
  return nullptr;
}

}  // namespace

DataSource::~DataSource() {
  if (operations != nullptr) operations->close(*this);
}

bool openDataSource(const std::string& path, const std::string& variable, bool checkOnly, DataSource& source,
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
  if (const char* problem = kindProblem(fd, source.status, kind, pipeHead)) {
    if (fd >= 0) close(fd);
    error = "the data file " + shownPath(path) + " " + problem;
    return false;
  }
  if (kind == DataFileKind::Netcdf) {
    close(fd);  // the library opens the file by its name
    return openNetcdfSource(source, variable, error);
  }
  return openTextSource(source, fd, std::move(pipeHead), variable, error);
}
