// The process's command line and its arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvanta::platform {

// Splits a command line into its tokens: blanks and control characters separate, quotation
// marks group and are dropped, pairs of them are skipped, and there is no escape character.
// Returns the arguments: the tokens after the executable's name, up to the first empty one.
std::vector<std::u16string> SplitCommandLine(std::u16string_view command_line);

// Returns the process's arguments: argv after the program's name, up to the first empty one.
std::vector<std::u16string> ArgumentsFromArgv(int argc, const char* const* argv);

// Replaces the process's arguments (the program's start-up and tests set them).
void SetParams(std::vector<std::u16string> arguments);
// Returns the number of arguments.
int ParamCount();
// Returns argument `index`, counted from 1; an empty text when there is none.
std::u16string ParamStr(int index);

}  // namespace orvanta::platform
