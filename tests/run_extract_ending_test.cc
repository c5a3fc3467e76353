// However a run of extract fails, it ends as extract does, never as the interactive program: one line
// of its own on standard error and exit status 2.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include "run/extract_run.h"
#include "support/file_contents.h"
#include "support/temp_path.h"

namespace {

struct Ended {
  int status = 0;
  std::string error;  // what went to standard error
};

// Runs `work` under extract's ending with standard error in a file.
Ended endOf(const std::function<int()>& work) {
  const std::string path = tempPath("stderr.txt");
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int saved = dup(2);
  dup2(file, 2);
  close(file);
  Ended ended;
  ended.status = withExtractEnding(work);
  dup2(saved, 2);
  close(saved);
  ended.error = readFile(path);
  return ended;
}

TEST(ExtractEnding, AnExceptionEndsTheRunWithExtractsOwnLine) {
  struct Case {
    const char* what;
    std::function<int()> work;
    std::string error;
  };
  const Case cases[] = {
      {"out of memory", []() -> int { throw std::bad_alloc(); },
       "gridsifter extract: out of memory (Cannot allocate memory)\n"},
      {"a library's failure", []() -> int { throw std::system_error(EAGAIN, std::generic_category(), "thread"); },
       "gridsifter extract: unexpected failure: thread: Resource temporarily unavailable\n"},
      {"a length", []() -> int { throw std::length_error("vector::reserve"); },
       "gridsifter extract: unexpected failure: vector::reserve\n"},
      {"anything else", []() -> int { throw 42; }, "gridsifter extract: unexpected failure\n"},
  };
  for (const Case& c : cases) {
    const Ended ended = endOf(c.work);
    EXPECT_EQ(ended.status, 2) << c.what;
    EXPECT_EQ(ended.error, c.error) << c.what;
  }
}

TEST(ExtractEnding, ARunThatReturnsKeepsItsStatus) {
  const Ended ended = endOf([] { return 1; });
  EXPECT_EQ(ended.status, 1);
  EXPECT_EQ(ended.error, "");
}

}  // namespace
