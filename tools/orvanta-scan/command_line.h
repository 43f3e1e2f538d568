// The arguments of orvanta-scan.exe from its command line. Windows leaves a command line's
// wildcards to each program: `*` and `?` in an argument's last component are expanded here.
#pragma once

#include <string>
#include <vector>

namespace orvanta::scan {

// Returns the arguments after the program's name as the tool's path bytes: split as
// CommandLineToArgvW splits them, and an argument without a quote whose last component holds
// `*` or `?` replaced by the files and folders it matches there, ordered by UTF-16 code units
// (kept as written when nothing matches). An argument with a quote in it is taken literally.
std::vector<std::string> CommandLineArguments();

}  // namespace orvanta::scan
