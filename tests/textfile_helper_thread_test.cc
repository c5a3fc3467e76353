// The pass's helper threads leave every signal to the program's own thread: the interrupt handler
// that removes an extraction's stage must never run beside a section that holds signals off.
#include <gtest/gtest.h>
#include <pthread.h>

#include <csignal>

#include "textfile/helper_thread.h"

namespace {

void* recordMask(void* argument) {
  pthread_sigmask(SIG_BLOCK, nullptr, static_cast<sigset_t*>(argument));
  return nullptr;
}

TEST(HelperThread, HoldsOffEverySignalAndLeavesTheCallersMaskAsItWas) {
  sigset_t callerBefore;
  pthread_sigmask(SIG_BLOCK, nullptr, &callerBefore);
  ASSERT_FALSE(sigismember(&callerBefore, SIGINT));

  sigset_t helperMask;
  sigemptyset(&helperMask);
  pthread_t thread;
  ASSERT_TRUE(startHelperThread(thread, recordMask, &helperMask));
  pthread_join(thread, nullptr);
  for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ})
    EXPECT_TRUE(sigismember(&helperMask, s)) << s;

  sigset_t callerAfter;
  pthread_sigmask(SIG_BLOCK, nullptr, &callerAfter);
  for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    EXPECT_EQ(sigismember(&callerAfter, s), sigismember(&callerBefore, s)) << s;
  }
}

}  // namespace
