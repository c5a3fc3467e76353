#include "netcdf/failed_write.h"

#include <fcntl.h>
#include <hdf5.h>
#include <netcdf.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// The HDF5 file the library has open at `path`, or -1.
hid_t openHdf5File(const std::string& path) {
  const ssize_t count = H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_FILE);
  if (count <= 0) return -1;
  std::vector<hid_t> ids(static_cast<size_t>(count));
  const ssize_t listed = H5Fget_obj_ids(H5F_OBJ_ALL, H5F_OBJ_FILE, ids.size(), ids.data());
  for (ssize_t i = 0; i < listed; ++i) {
    std::vector<char> name(path.size() + 2);
    if (H5Fget_name(ids[i], name.data(), name.size()) >= 0 && path == name.data()) return ids[i];
  }
  return -1;
}

// Sends the rest of the file's writes into memory that is thrown away: the descriptor HDF5 writes
// through is replaced by an anonymous file of the same kind (it can be written anywhere and cut to any
// length). False when HDF5 does not show its descriptor.
bool discardLaterWrites(const std::string& path) {
  const hid_t file = openHdf5File(path);
  void* handle = nullptr;
  if (file < 0 || H5Fget_vfd_handle(file, H5P_DEFAULT, &handle) < 0 || handle == nullptr) return false;
  const int fd = *static_cast<int*>(handle);
  const int scratch = memfd_create("gridsifter-discarded", MFD_CLOEXEC);
  if (scratch < 0) return false;
  const bool replaced = dup2(scratch, fd) == fd;
  close(scratch);
  return replaced;
}

}  // namespace

bool closeFailedFile(int ncid, const std::string& path) {
  if (nc_close(ncid) == NC_NOERR) return true;
  // The library keeps the file open after a failed close (nc_abort would crash on it now): its last
  // writes go to scratch memory, and a file size limit is lifted as far as it may be for them.
  if (!discardLaterWrites(path)) return false;
  struct rlimit before;
  const bool limited = getrlimit(RLIMIT_FSIZE, &before) == 0 && before.rlim_cur != before.rlim_max;
  if (limited) {
    struct rlimit lifted = before;
    lifted.rlim_cur = before.rlim_max;
    setrlimit(RLIMIT_FSIZE, &lifted);
  }
  const bool closed = nc_close(ncid) == NC_NOERR;
  if (limited) setrlimit(RLIMIT_FSIZE, &before);
  return closed;
}

std::string writeFailureReason(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return {};
  const off_t end = lseek(fd, 0, SEEK_END);
  // The library stopped at its first failed write, which took the file as far as the system let it:
  // a few writes more at its end meet the same refusal, unless it has gone meanwhile.
  static const char kZeros[65536] = {};
  constexpr off_t kProbe = off_t{4} << 20;
  std::string reason;
  for (off_t done = 0; end >= 0 && done < kProbe;) {
    const ssize_t n = pwrite(fd, kZeros, sizeof kZeros, end + done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      reason = std::strerror(errno);
      break;
    }
    done += n;
  }
  close(fd);
  return reason;
}
