// Standard output or standard error as the program's output: UTF-8 bytes through the C stream,
// or, on a Windows console, its text through WriteConsoleW.
#pragma once

#include "output.h"

#include <cstddef>
#include <cstdio>
#include <string_view>

namespace orvanta::scan {

// The standard streams of C need no set-up at start, where those of C++ cost about a tenth of a
// short run. Writing takes no memory. On POSIX standard output goes to its descriptor in whole
// lines, each line in one write with the lines before it as long as they fit in what a pipe takes
// at once, so that writers sharing a pipe, or a run ended by a signal, never cut a line. Standard
// error, which the thread that takes the ending signals writes too, stays the C stream, unbuffered
// and locked by the C library.
class StreamOutput final : public Output {
 public:
  explicit StreamOutput(std::FILE* stream);
  StreamOutput(const StreamOutput&) = delete;
  StreamOutput& operator=(const StreamOutput&) = delete;
  ~StreamOutput() override;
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
#ifndef _WIN32
  // A longer line is handed on in pieces.
  static constexpr std::size_t kBufferSize = 16384;
  int fd_;
  bool lines_;                // the buffer is used: not for standard error
  std::size_t size_ = 0;      // the bytes waiting in the buffer
  std::size_t complete_ = 0;  // of them, those up to the last line's end
  char buffer_[kBufferSize];

  void Hand(std::size_t size);
  void WriteAll(const char* bytes, std::size_t size);
#endif

  void Failed(int error);
};

// Returns the system's description of a C library error number, UTF-8 in the user's language.
std::string SystemErrorText(int error);

// Makes `stream` hand on its bytes as written: a Windows stream in text mode writes each line
// feed as a carriage return and a line feed, which would double the carriage return of a CSV
// row's end and change a line feed inside a cell. POSIX streams never change bytes.
void WriteBytesAsTheyAre(std::FILE* stream);

// Sets what the C library's locale must hold from the program's start. On Windows the character
// set follows the user's locale. Elsewhere nothing at the start needs the locale: the header's
// code page is chosen from the locale's name, and SystemErrorText loads the locale the first
// time it is called.
void SetStartLocale();

}  // namespace orvanta::scan
