// The fixed-width text file as a data source.
#pragma once

#include <string>

#include "source/data_source.h"

// Makes `source` the text file open as `fd` (-1: a FIFO a dry run does not open), which it then owns;
// `pipeHead` is what was read of a pipe to tell its kind, which the pass reads first. False with
// `error` set when a variable or a missing value is asked for: the text file holds one variable, and
// marks a missing month itself.
bool openTextSource(DataSource& source, int fd, std::string pipeHead, const NetcdfOpenRequest& request,
                    std::string& error);
