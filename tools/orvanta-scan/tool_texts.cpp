// Filling orvanta-scan's message patterns.
#include "tool_texts.h"

namespace orvanta::scan::messages {

// Builds messages by putting arguments into numbered patterns. One pass copies the pattern, so a
// %2 inside an argument stays as text, and a number without an argument is copied as written.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> arguments) {
  std::string filled;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    const std::size_t index = static_cast<std::size_t>(next - '1');
    // With two arguments, %2 gives index 1 and is replaced; %3 gives index 2 and stays.
    if (pattern[i] == '%' && next >= '1' && next <= '9' && index < arguments.size()) {
      filled += arguments.begin()[index];
      ++i;
    } else {
      filled += pattern[i];
    }
  }
  return filled;
}

std::string UsageLine() { return Fill(Translated(kUsageLine), {kUsage}); }

std::string UsageError(std::string_view problem) {
  return "orvanta-scan: " + std::string(problem) + "\n" + UsageLine() + "\n" + Translated(kTryHelp) + "\n";
}

}  // namespace orvanta::scan::messages
