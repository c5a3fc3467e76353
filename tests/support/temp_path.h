// Paths for a test's own files, in the test's temporary folder.
#pragma once

#include <string>

// A path no other test, process or earlier call uses, ending in `name`.
std::string tempPath(const std::string& name);
