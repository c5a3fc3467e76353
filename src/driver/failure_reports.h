// What the process does about failures that would otherwise end it without a word.
#pragma once

// A closed standard output and a write beyond the file-size limit become failed writes, which each
// face reports in its own way, instead of signals that end the process silently.
void turnSignalsIntoFailedWrites();

// The interactive run: every failed allocation, wherever it happens, ends the run in the I/O error end.
void endRunOnFailedAllocation();
