// Standard output or standard error as the program's output: UTF-8 bytes through the C stream,
// or, on a Windows console, its text through WriteConsoleW.
#pragma once

#include "output.h"

#include <cstdio>
#include <string_view>

namespace orvanta::scan {

// The standard streams of C need no set-up at start, where those of C++ cost about a tenth of a
// short run. Writing takes no memory.
class StreamOutput final : public Output {
 public:
  explicit StreamOutput(std::FILE* stream);
  void Write(std::string_view text) override;
  bool Flush() override;
  bool Lost() const override { return failed_; }
  std::string FailureReason() const override;

 private:
  std::FILE* stream_;
  void* console_ = nullptr;  // the console that the stream is, on Windows
  char pending_[4] = {};     // the start of a character that the next write ends
  std::size_t pendingSize_ = 0;
  bool failed_ = false;
  int error_ = 0;  // the C library's error number of the first failure, if it gave one

  void Failed(int error);
};

// Returns the system's description of a C library error number, UTF-8 in the user's language.
std::string SystemErrorText(int error);

}  // namespace orvanta::scan
