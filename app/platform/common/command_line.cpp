// The command-line split rule and the process's arguments.
#include <platform/command_line.h>

#include <orvanta/text.h>

namespace orvanta::platform {
namespace {

std::vector<std::u16string>& Params() {
  static std::vector<std::u16string> params;
  return params;
}

bool IsSeparator(char16_t c) { return c >= 0x0001 && c <= 0x0020; }

}  // namespace

std::vector<std::u16string> SplitCommandLine(std::u16string_view command_line) {
  // The line ends at its first NUL, as a C string would.
  command_line = command_line.substr(0, command_line.find(u'\0'));
  std::vector<std::u16string> tokens;
  std::size_t pos = 0;
  while (true) {
    while (true) {
      while (pos < command_line.size() && IsSeparator(command_line[pos])) ++pos;
      if (command_line.substr(pos, 2) != u"\"\"") break;
      pos += 2;
    }
    std::u16string token;
    bool quoted = false;
    for (; pos < command_line.size(); ++pos) {
      const char16_t c = command_line[pos];
      if (c == u'"') {
        quoted = !quoted;
      } else if (!quoted && IsSeparator(c)) {
        break;
      } else {
        token.push_back(c);
      }
    }
    // The first token is the executable's name; the arguments end at the first empty token.
    if (token.empty()) break;
    tokens.push_back(std::move(token));
  }
  if (!tokens.empty()) tokens.erase(tokens.begin());
  return tokens;
}

std::vector<std::u16string> ArgumentsFromArgv(int argc, const char* const* argv) {
  std::vector<std::u16string> arguments;
  for (int i = 1; i < argc && argv[i] != nullptr && argv[i][0] != '\0'; ++i) {
    arguments.push_back(PathFromNative(argv[i]));
  }
  return arguments;
}

void SetParams(std::vector<std::u16string> arguments) { Params() = std::move(arguments); }

int ParamCount() { return static_cast<int>(Params().size()); }

std::u16string ParamStr(int index) {
  if (index < 1 || index > ParamCount()) return {};
  return Params()[static_cast<std::size_t>(index - 1)];
}

}  // namespace orvanta::platform
