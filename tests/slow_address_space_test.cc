// The program under every address-space limit from the least it starts with to more than a run
// needs: a few hundred whole runs over the globe, some minutes in all, so the test is labelled
// `slow` (`ctest -LE slow` leaves it out; tools/test.sh and CI run it).
#include <sys/resource.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/data_fixture.h"
#include "support/dialog_extraction.h"
#include "support/file_contents.h"
#include "support/program_run.h"
#include "support/sanitizer_build.h"
#include "support/watched_process.h"

namespace {

namespace fs = std::filesystem;

const std::string kTsf(kTimeSeriesFileName);
const std::string kXy(kCellListFileName);

TEST(Hardening, EveryAddressSpaceLimitEndsInAnOrdinaryEndOrTheAllocatingErrorEnd) {
#ifdef GRIDSIFTER_TEST_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: a ulimit -v sweep cannot run under it";
#else
  // The whole globe, an eighth of it land, so that the reader's tables are large.
  const std::string globe = makeDataText(1, [](int, int, int row) {
    return row % 8 == 0 ? fieldsRecord(720, [](int column) { return static_cast<float>(column % 7); }) : std::string();
  });
  const std::string answers = "\n90.0\n-90.0\n180.0\n-180.0\nT\n1901\n1901\nT\n";
  const Extraction alone = reference(answers, globe);
  const std::string folder = folderWithData(globe);
  int completed = 0, refused = 0;
  // From the least the program needs to start (its few shared libraries; the netCDF library is only
  // loaded by runs that read or write netCDF) to well above the most a run needs, in steps of half a
  // megabyte (which end a run takes is not monotonic in the limit).
  for (rlim_t limit = rlim_t{8} << 20; limit <= rlim_t{112} << 20; limit += rlim_t{512} << 10) {
    {
      SCOPED_TRACE("limit " + std::to_string(limit >> 10) + " KiB");
      fs::remove(folder + "/" + kTsf);
      fs::remove(folder + "/" + kXy);
      Process p = start(folder, limited(RLIMIT_AS, limit));
      give(p, answers);
      const int status = finish(p);
      ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n"
                                     << p.errText;
      if (WEXITSTATUS(status) == 0) {
        ++completed;
        EXPECT_EQ(alone.run.out, p.outText);
        EXPECT_EQ("", p.errText);
        EXPECT_EQ(alone.timeSeries, readFile(folder + "/" + kTsf));
      } else {
        ++refused;
        EXPECT_EQ(2, WEXITSTATUS(status));
        EXPECT_EQ(0u, p.errText.rfind("gridsifter: I/O error while allocating ", 0)) << p.errText;
        EXPECT_EQ(1, std::count(p.errText.begin(), p.errText.end(), '\n')) << p.errText;
        EXPECT_EQ(std::string::npos, p.outText.find("PROGRAM TERMINATING NORMALLY"));
      }
    }
  }
  EXPECT_GT(completed, 0);
  EXPECT_GT(refused, 0);
#endif
}

}  // namespace
