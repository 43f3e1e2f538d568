// Where orvanta-scan's text goes: standard output and standard error, or a test's strings.
#pragma once

#include <string_view>

namespace orvanta::scan {

// Where the program's text goes, in the order written.
class Output {
 public:
  virtual ~Output() = default;

  // Appends the text.
  virtual void Write(std::string_view text) = 0;

  // Hands what was written on; returns false once anything could not be written.
  virtual bool Flush() = 0;
};

}  // namespace orvanta::scan
