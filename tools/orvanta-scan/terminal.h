// The terminal on standard error, as the progress line needs it: whether there is one, its
// width, and its line erased on an exit that cannot wait for the run to end.
#pragma once

#include "output.h"
#include "progress_line.h"

#include <string_view>

namespace orvanta::scan {

// Returns whether standard error is a terminal.
bool ErrorIsTerminal();

// Returns whether standard output is a pipe or a socket.
bool OutputIsPipe();

// Standard error's terminal, which the progress line is written to through `err`. While one
// exists, an interrupt or a request to end (SIGINT and SIGTERM; Ctrl+C, Ctrl+Break and closing
// the console on Windows) first erases the line, then ends the program as it would have without
// it; from then on no line is drawn. One at a time.
class ErrorTerminal final : public ProgressTerminal {
 public:
  explicit ErrorTerminal(Output& err);
  ErrorTerminal(const ErrorTerminal&) = delete;
  ErrorTerminal& operator=(const ErrorTerminal&) = delete;
  ~ErrorTerminal() override;

  bool SharesOutput() override;
  int Columns() override;
  void Show(std::string_view line) override;
  void Erase() override;
};

// Erases the progress line for good, if one is drawn: for the program's end by a signal or for
// want of memory. Takes no memory.
void EndProgressLine();

}  // namespace orvanta::scan
