#include "driver/startup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "dialog/area_dialog.h"
#include "dialog/fixed_fields.h"
#include "dialog/run_ending.h"
#include "dialog/run_files.h"
#include "dialog/time_span_dialog.h"
#include "driver/failure_reports.h"
#include "driver/phases.h"
#include "text/ascii.h"
#include "text/console_streams.h"
#include "text/format.h"
#include "text/program_folder.h"

namespace {

// The data file is looked up, and the output files are written, next to the program itself.
void enterProgramFolder() {
  const std::string folder = programFolder();
  if (folder.empty()) ioErrorEndErrno("finding the folder of", "the program", errno);
  if (chdir(folder.c_str()) != 0) ioErrorEndErrno("changing to the folder", folder, errno);
}

// No file of the run may take the number of a console stream the program was started without.
void holdConsoleStreams() {
  int stream = 0;
  std::string reason;
  if (!holdMissingConsoleStreams(stream, reason)) {
    ioErrorEnd("opening a stand-in for console stream", std::to_string(stream), reason);
  }
}

void printBanner(Console& console) {
  show(console, "(/1x,'Program Gridsifter',/)"_fmt);
  show(console, "(/1x,'This program serves the gridded 0.5x0.5 degree ')"_fmt);
  show(console, "(1x,'LAND AREA ONLY CRU TS3.25 scPDSI data in file ')"_fmt);
  show(console, "(1x,'scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new')"_fmt);
  show(console, "(1x,'University of East Anglia, U.K ')"_fmt);
  show(console, "(/1x,'Last Update - 5/2017 -rvm:')"_fmt);
}

// An entry exists when its status can be read, whatever its kind; nothing is opened. A link whose
// target is missing has no status, so it does not exist.
bool dataFileExists(const RunState& state) {
  const std::string name(trimmed(view(state.dataFileName), kBlank));
  struct stat status;
  return stat(name.c_str(), &status) == 0;
}

[[noreturn]] void dataFileNotFound(RunState& state) {
  Console& console = state.files.console;
  show(console, "(/1x,'WARNING: file scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new')"_fmt);
  show(console, "(1x,'Not found. Program terminating')"_fmt);
  // Whether a line or the end of input arrives, the run is over either way.
  pauseForReturn(state, " Hit RETURN to exit");
  stopRun(state);
}

void openDataFile(RunState& state) {
  const std::string name(trimmed(view(state.dataFileName), kBlank));
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ioErrorEndErrno("opening the data file", name, errno);
  state.files.dataFd = fd;
  // A folder opens for reading but can never be read as records: refuse it at the opening.
  struct stat status;
  if (fstat(fd, &status) != 0) ioErrorEndErrno("opening the data file", name, errno);
  if (S_ISDIR(status.st_mode)) ioErrorEndErrno("opening the data file", name, EISDIR);
}

// An output name that leads to the data file or to the other output file (a hard or symbolic link)
// would overwrite it: the run ends at the opening, before anything is written.
void refuseSameFile(const BufferedWriter& file, int otherFd, std::string_view otherName) {
  struct stat mine, other;
  if (fstat(file.fd, &mine) != 0) ioErrorEndErrno("opening", file.name, errno);
  if (fstat(otherFd, &other) != 0) ioErrorEndErrno("opening", otherName, errno);
  if (mine.st_dev == other.st_dev && mine.st_ino == other.st_ino) {
    const std::string reason = "it is the same file as " + std::string(otherName);
    ioErrorEnd("opening", file.name, reason);
  }
}

void openOutputFiles(RunState& state) {
  RunFiles& files = state.files;
  const std::string dataName(trimmed(view(state.dataFileName), kBlank));
  openOutputFile(files.timeSeries, trimmed(view(state.timeSeriesFileName), kBlank));
  refuseSameFile(files.timeSeries, files.dataFd, dataName);
  lockOutputFile(files.timeSeries);
  openOutputFile(files.cellList, trimmed(view(state.cellListFileName), kBlank));
  refuseSameFile(files.cellList, files.dataFd, dataName);
  refuseSameFile(files.cellList, files.timeSeries.fd, files.timeSeries.name);
  lockOutputFile(files.cellList);
}

}  // namespace

void runGridsifter(RunState& state) {
  holdConsoleStreams();
  attachRunFiles(&state.files);
  endRunOnFailedAllocation();
  enterProgramFolder();
  printBanner(state.files.console);
  setFixedFields(state);

  state.answerFlag = dataFileExists(state);
  if (!state.answerFlag) dataFileNotFound(state);

  openDataFile(state);
  state.timeSeriesFileName = composeOutputName(state.dataFileName, ".TSF");
  state.cellListFileName = composeOutputName(state.dataFileName, ".XY");
  openOutputFiles(state);

  selectArea(state);
  selectTimeSpan(state);
  computeSelectionWindow(state);
  composeRowRead(state);
  readGridWindow(state);
  writeCellBlocks(state);
  writeRunSummary(state);
}
