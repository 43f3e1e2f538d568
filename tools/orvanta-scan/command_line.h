// The arguments orvanta-scan was started with, as the tool's path bytes. Windows leaves a
// command line's wildcards to each program: there `*` and `?` in an argument's last component
// are expanded here, as a shell expands them elsewhere.
#pragma once

#include <string>
#include <vector>

namespace orvanta::scan {

// Returns the arguments after the program's name as the tool's path bytes. On POSIX they are
// argv's as given. On Windows argv is not used: the arguments come from the command line in
// UTF-16 as the system holds it, in which a lone surrogate keeps its value, split as
// CommandLineToArgvW splits them, and an argument without a quote whose last component holds
// `*` or `?` is replaced by the files and folders it matches there, ordered by UTF-16 code units
// (kept as written when nothing matches). An argument with a quote in it is taken literally.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace orvanta::scan
