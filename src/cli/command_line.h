// The program's command line: the interactive program without arguments, or `gridsifter extract`
// with its options, or the help and version texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run/extract_options.h"

enum class CommandKind { Interactive, Extract, Help, ExtractHelp, Version };

struct Command {
  CommandKind kind = CommandKind::Interactive;
  ExtractOptions options;
};

// Parses argv. argc == 1 -> Interactive. False on a usage error, with `error` holding the whole message
// to print on standard error (it names the option and value, says what would be accepted, and ends with
// "Try 'gridsifter --help' for usage." or "Try 'gridsifter extract --help' for usage.", then a line feed).
// A --help or -h among the options of extract wins over any other mistake on the line.
bool parseCommandLine(int argc, const char* const* argv, Command& command, std::string& error);

std::string_view usageText();    // gridsifter --help / -h
std::string extractUsageText();  // gridsifter extract --help (fits one screen, with an example)
std::string_view versionText();  // "gridsifter 1.1.0\n"

// The option lines of `gridsifter extract --help`, made from the table the parser reads: every
// option's synopsis, what it does and, where it has one, its default as the parser sets it.
std::string extractOptionLines(bool regionOptions);
