// A thread that helps a pass (reading ahead, making pages ready) and does nothing else.
#pragma once

#include <pthread.h>

// Starts `work(argument)` in a thread with a small stack that holds off every signal, so that a
// signal always reaches the program's own thread, whose handlers and held-off sections are made for
// it. False where no thread can be started (short of address space, or of threads).
bool startHelperThread(pthread_t& thread, void* (*work)(void*), void* argument);
