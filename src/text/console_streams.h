// The console streams a program may be started without (a parent that closed them before exec).
#pragma once

#include <string>

// A console stream (0, 1 or 2) the program was started without keeps its number taken by a stand-in,
// so that no file the run opens gets that number and is read as the console or written as its output
// or error. The stand-in is open the other way round, so every use of the stream still fails as it
// would have. False when a stand-in cannot be had: `stream` is its number and `reason` the system's.
bool holdMissingConsoleStreams(int& stream, std::string& reason);
