// orvanta-scan: inspects .ai and .eps files from a terminal, as the Orvanta window does.
#include "arguments.h"
#include "command_line.h"
#include "exit_codes.h"
#include "report.h"
#include "run.h"
#include "stream_output.h"
#include "terminal.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <vector>

namespace {

using orvanta::scan::StreamOutput;

// Writes the run's fixed out-of-memory line to standard error, through streams that take no
// memory to make.
void ReportNoMemory() {
  StreamOutput out(stdout), err(stderr);
  orvanta::scan::ReportNoMemoryAtAll(out, err);
  err.Flush();
}

}  // namespace

int main(int argc, char** argv) {
  // With almost no memory even an exception cannot be raised, and the runtime ends the program
  // without one: that is running out of memory too. Anything else keeps the usual abort.
  std::set_terminate([] {
    const std::exception_ptr active = std::current_exception();
    bool no_memory = active == nullptr;
    if (active) {
      try {
        std::rethrow_exception(active);
      } catch (const std::bad_alloc&) {
        no_memory = true;
      } catch (...) {
      }
    }
    orvanta::scan::EndProgressLine();
    if (no_memory) {
      ReportNoMemory();
      std::_Exit(orvanta::scan::kExitSomeFailed);
    }
    std::abort();
  });
  orvanta::scan::SetStartLocale();
  try {
    const std::vector<std::string> arguments = orvanta::scan::ProgramArguments(argc, argv);
    const orvanta::scan::ParsedArguments parsed = orvanta::scan::ParseArguments(arguments);
    // A CSV row ends in CR LF on every system, and a cell's line feed stays one.
    if (parsed.options.csv) orvanta::scan::WriteBytesAsTheyAre(stdout);
    StreamOutput out(stdout), err(stderr);
    if (parsed.usageError) {
      err.Write(*parsed.usageError);
      err.Flush();
      return orvanta::scan::kExitUsage;
    }
    const bool error_is_terminal = orvanta::scan::ErrorIsTerminal();
    const bool summary = orvanta::scan::ShowsSummary(parsed.options, error_is_terminal);
    if (!orvanta::scan::ShowsProgress(parsed.options, error_is_terminal, orvanta::scan::OutputIsPipe())) {
      return orvanta::scan::Run(parsed.options, out, err, nullptr, summary);
    }
    orvanta::scan::ErrorTerminal terminal(err);
    return orvanta::scan::Run(parsed.options, out, err, &terminal, summary);
  } catch (const std::bad_alloc&) {
    // Memory ran out outside any one file (the arguments, the streams): a fixed line that takes
    // no memory to write.
    ReportNoMemory();
    return orvanta::scan::kExitSomeFailed;
  }
}
