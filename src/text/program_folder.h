// The folder that holds the running program, where it looks for its data file and its module.
#pragma once

#include <string>

// The folder with its final slash; empty when the system does not tell (errno then says why).
std::string programFolder();
