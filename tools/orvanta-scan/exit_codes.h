// orvanta-scan's exit statuses.
#pragma once

namespace orvanta::scan {

inline constexpr int kExitInspected = 0;   // every file was inspected
inline constexpr int kExitSomeFailed = 1;  // a file was refused or failed, or the output
inline constexpr int kExitUsage = 2;       // the command line is wrong

}  // namespace orvanta::scan
