// Bytes the tool reads itself, from a file that need not be a regular one or from standard
// input: a list of paths, or standard input inspected as a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvanta::scan {

// A read or an open that failed, with the system's reason in UTF-8.
struct InputError {
  std::string reason;
};

// A source of bytes, read in order to its end.
class Input {
 public:
  virtual ~Input() = default;

  // Reads at most `size` bytes into `buffer`; returns 0 at the end. Throws InputError.
  virtual std::size_t Read(std::byte* buffer, std::size_t size) = 0;
};

// The file a path's bytes name, opened as it is (a pipe or a FIFO too), or standard input for
// "-"; closed when the object goes. Standard input is left open.
class InputFile : public Input {
 public:
  // Throws InputError when the file cannot be opened.
  explicit InputFile(const std::string& path);
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() override;

  std::size_t Read(std::byte* buffer, std::size_t size) override;

 private:
  std::intptr_t handle_;
  bool owned_;
};

}  // namespace orvanta::scan
