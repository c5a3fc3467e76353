// Running the real program in a folder of its own, as a user would.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct ProgramRun {
  std::string out;
  std::string err;
  int exitStatus = -1;  // -1 when the process did not exit normally
  // The program did not end within kProgramTimeoutSeconds and was killed: a hang fails its test
  // instead of stalling the whole suite.
  bool hung = false;
  // The program's peak resident set in KiB: its own from runProgramMeasured; elsewhere (this
  // process's wait4, which counts the test process's own peak in) only an upper bound.
  long peakRssKib = 0;
  long testProcessRssKib = 0;  // the test process's resident set right before the fork
};

inline constexpr int kProgramTimeoutSeconds = 30;

// A fresh folder from makeTempFolder, holding a copy of the program (the program works in the
// folder that holds it).
std::string makeProgramFolder();

// Runs the program copy in `folder` with `input` on standard input and the file-creation mask
// `creationMask`. With `dropPrivileges` the program runs as nobody, so permission bits apply even
// when the tests run as root.
ProgramRun runProgram(const std::string& folder, std::string_view input, bool dropPrivileges = false,
                      unsigned creationMask = 022);

// Standard input made piece by piece, so that a large input is never held whole: called again and
// again until it returns an empty piece; each piece must stay valid until the next call. The program
// is started by the small spawner measure_peak, so that peakRssKib is the program's own peak, give
// or take the spawner's few pages.
using InputPieces = std::function<std::string_view()>;
ProgramRun runProgramMeasured(const std::string& folder, const InputPieces& input);

// The own peak resident set in KiB of `command` (its first word looked up on the PATH), run through
// measure_peak; -1 when it could not be run.
long peakKibOf(const std::vector<std::string>& command);

// Where the program's console streams go instead of the test's pipes: a path to open there, or
// kClosedStream to start the program with that stream not open at all. Empty: the pipe.
inline constexpr const char* kClosedStream = "-";
struct ConsoleStreams {
  std::string input;
  std::string output;
  std::string error;
};
ProgramRun runProgramOnStreams(const std::string& folder, std::string_view input, const ConsoleStreams& streams);

// The data file's and the output files' names.
inline constexpr std::string_view kDataFileName = "scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new";
inline constexpr std::string_view kTimeSeriesFileName = "scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new.TSF";
inline constexpr std::string_view kCellListFileName = "scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new.XY";
