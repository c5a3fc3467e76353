// A file the command line reads whole: a regions file, a GeoJSON file.
#pragma once

#include <string>

// The whole content of the file at `path` into `text`; 0, or the system's reason why it could not be
// read (an errno value).
int readTextFile(const std::string& path, std::string& text);
