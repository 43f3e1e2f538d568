// Where orvanta-scan's text goes: standard output and standard error, or a test's strings.
#pragma once

#include <string>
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

  // Returns whether something written is known to be lost, before any Flush.
  virtual bool Lost() const { return false; }

  // Returns the system's reason why something could not be written, UTF-8 in the user's
  // language; empty when it gives none.
  virtual std::string FailureReason() const { return {}; }
};

}  // namespace orvanta::scan
