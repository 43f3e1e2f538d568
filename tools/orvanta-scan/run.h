// orvanta-scan's run over the paths of a parsed command line.
#pragma once

#include "arguments.h"
#include "output.h"
#include "progress_line.h"

namespace orvanta::scan {

// Returns whether a run shows a progress line on standard error: for a folder walk, on a
// terminal, unless asked to be quiet or standard output is a pipe or a socket, whose reader may
// write to the same terminal.
bool ShowsProgress(const Options& options, bool errorIsTerminal, bool outputIsPipe);

// Returns whether a run ends with its summary line on standard error: on a terminal, unless asked
// to be quiet.
bool ShowsSummary(const Options& options, bool errorIsTerminal);

// Runs the whole program on parsed options, writing to the two streams, with a progress line
// on `err` when given its terminal, and with `summary` a last line there that counts the files
// inspected, failed and passed over; returns the exit status.
int Run(const Options& options, Output& out, Output& err, ProgressTerminal* progress = nullptr, bool summary = false);

}  // namespace orvanta::scan
