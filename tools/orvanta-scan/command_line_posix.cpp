// The arguments on POSIX: the bytes the shell passed, already expanded.
#include "command_line.h"

namespace orvanta::scan {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

}  // namespace orvanta::scan
