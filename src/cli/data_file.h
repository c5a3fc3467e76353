// Which data file an extraction reads, and opening it.
#pragma once

#include <sys/stat.h>

#include <string>

#include "cli/command_line.h"

// The data file: as given, else the default name in the current folder, else beside the program.
// False with `error` set when none is there.
bool findDataFile(const ExtractOptions& options, std::string& path, std::string& error);

// Opens the data file for reading; -1 with `error` set when it cannot be opened or is a folder.
int openDataFile(const std::string& path, struct stat& status, std::string& error);
