// orvanta-scan: inspects .ai and .eps files from a terminal, as the Orvanta window does.
#include "scan_cli.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

#include <orvanta/header.h>
#include <orvanta/text.h>

#include <clocale>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  // The system's error texts, and the character set that decodes headers, follow the locale.
  std::setlocale(LC_ALL, "");
  std::ios::sync_with_stdio(false);

#ifdef _WIN32
  // The arguments in UTF-16 as the system holds them, passed on as UTF-8 like the output.
  (void)argc;
  (void)argv;
  ::SetConsoleOutputCP(CP_UTF8);
  std::vector<std::string> arguments;
  int count = 0;
  if (wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
    for (int i = 1; i < count; ++i) {
      arguments.push_back(orvanta::ToUtf8(reinterpret_cast<const char16_t*>(wide[i])));
    }
    ::LocalFree(wide);
  }
#else
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
#endif
  const orvanta::scan::ParsedArguments parsed = orvanta::scan::ParseArguments(arguments);
  if (parsed.usageError) {
    std::cerr << *parsed.usageError;
    return orvanta::scan::kExitUsage;
  }
  return orvanta::scan::Run(parsed.options, std::cout, std::cerr);
}
