// A test's files read and written whole, and what a folder holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The whole content of a file; "" when it cannot be read.
std::string readFile(const std::string& path);
// Creates or truncates the file and writes `content` to it.
void writeFile(const std::string& path, std::string_view content);
// Whether the path names anything, a dangling link included.
bool fileExists(const std::string& path);

// The names in a folder, sorted; none when it cannot be read.
std::vector<std::string> folderEntries(const std::string& folder);
