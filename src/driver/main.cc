// Gridsifter: cuts a geographic box and a span of years out of the gridded drought index file.
#include "driver/startup.h"

namespace {
// The run record lives for the whole process and is never freed, reset or copied.
RunState runState;
}  // namespace

int main() { runGridsifter(runState); }
