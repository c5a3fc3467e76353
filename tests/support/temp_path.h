// Paths and folders for a test's own files, in the test's temporary folder.
#pragma once

#include <string>

// A path no other test, process or earlier call uses, ending in `name`.
std::string tempPath(const std::string& name);

// A fresh empty folder at tempPath(name), removed with everything in it when the test program
// ends (by the process that made it, never by a child that leaves through exit).
std::string makeTempFolder(const std::string& name);
