// orvanta-scan's exit statuses, and their table, which --help prints and the manual pages and
// READMEs are checked against.
#pragma once

#include <span>

namespace orvanta::scan {

inline constexpr int kExitInspected = 0;   // every file was inspected
inline constexpr int kExitSomeFailed = 1;  // a file was refused or failed, or the list or the output
inline constexpr int kExitUsage = 2;       // the command line is wrong

// One exit status and what it means, as the help, the manual pages and the READMEs say it.
struct ExitStatus {
  int status;
  const char* meaning;  // a catalog text
};

// The exit statuses, in order.
std::span<const ExitStatus> ExitStatuses();

}  // namespace orvanta::scan
