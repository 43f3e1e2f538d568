// orvanta-scan: inspects .ai and .eps files from a terminal, as the Orvanta window does.
#include "arguments.h"
#include "exit_codes.h"
#include "output.h"
#include "stream_output.h"
#include "run.h"
#include "terminal.h"

#ifdef _WIN32
#include "command_line.h"
#endif

#include <orvanta/header.h>
#include <orvanta/text.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

using orvanta::scan::StreamOutput;

// Writes the fixed out-of-memory line, which takes no memory.
void WriteOutOfMemory() {
  StreamOutput err(stderr);
  err.Write("orvanta-scan: ");
  err.Write(orvanta::EOutOfMemory().what());
  err.Write("\n");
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
      WriteOutOfMemory();
      std::_Exit(orvanta::scan::kExitSomeFailed);
    }
    std::abort();
  });
#ifdef _WIN32
  // The character set follows the locale. Elsewhere nothing at the start needs the user's
  // locale: the header's code page is chosen from the locale's name, and the system's error
  // texts load the locale the first time one is built.
  std::setlocale(LC_CTYPE, "");
#endif
  try {
#ifdef _WIN32
    // The arguments in UTF-16 as the system holds them, passed on as the tool's path bytes, in
    // which a lone surrogate keeps its value; the wildcards a shell expands elsewhere expanded.
    (void)argc;
    (void)argv;
    const std::vector<std::string> arguments = orvanta::scan::CommandLineArguments();
#else
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
#endif
    const orvanta::scan::ParsedArguments parsed = orvanta::scan::ParseArguments(arguments);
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
    std::fflush(stdout);
    WriteOutOfMemory();
    return orvanta::scan::kExitSomeFailed;
  }
}
