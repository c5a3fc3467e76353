// The output folder's path, checked the same way by a run before it reads and by a dry run, so that a
// dry run fails wherever the run would: symbolic links are followed, and one that leads nowhere or
// round in a loop is refused alike, as is a folder inside another run's stage or aside folder (which
// that run removes with everything in it).
#pragma once

#include <string>

// The mark in each stage and aside folder: only a folder that holds it, made by a run of this program,
// is removed as one that a stopped run left behind.
inline constexpr const char* kRunFolderMark = ".gridsifter-run-folder";
inline constexpr const char* kRunFolderMarkText =
    "A folder of gridsifter extract's: the files of a run until they are complete, or the files they replace.\n";

// False with `error` set when the output folder `outDir` (existing or to be made) cannot be taken as
// the run takes it: a part of its path is a symbolic link that leads nowhere or round in a loop, or it
// lies inside a run's stage or aside folder. (A part that is no folder is left to the checks that make
// or write in it.)
bool checkOutputFolderPath(const std::string& outDir, std::string& error);
