// orvanta-scan: inspects .ai and .eps files from a terminal, as the Orvanta window does.
#include "scan_cli.h"

#include <clocale>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  // The system's error texts, and the character set that decodes headers, follow the locale.
  std::setlocale(LC_ALL, "");
  std::ios::sync_with_stdio(false);

  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const orvanta::scan::ParsedArguments parsed = orvanta::scan::ParseArguments(arguments);
  if (parsed.usageError) {
    std::cerr << *parsed.usageError;
    return orvanta::scan::kExitUsage;
  }
  return orvanta::scan::Run(parsed.options, std::cout, std::cerr);
}
