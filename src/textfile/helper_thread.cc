#include "textfile/helper_thread.h"

#include <csignal>
#include <cstddef>

namespace {

// A helper only waits, reads and asks the system for pages: a small stack lets it start where
// address space is short.
constexpr size_t kHelperStack = size_t{256} << 10;

}  // namespace

bool startHelperThread(pthread_t& thread, void* (*work)(void*), void* argument) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setstacksize(&attributes, kHelperStack);
  // The new thread takes the mask of the one that starts it.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  const bool started = pthread_create(&thread, &attributes, work, argument) == 0;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  pthread_attr_destroy(&attributes);
  return started;
}
