// The program started with arguments: the command line's own forms.
#pragma once

// Parses the arguments and runs what they ask for; returns the exit status.
int runCommandLine(int argc, const char* const* argv);
