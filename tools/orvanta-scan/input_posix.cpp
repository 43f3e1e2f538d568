// Reading a file or standard input on POSIX.
#include "input.h"

#include "stream_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace orvanta::scan {
namespace {

InputError Failure(int error) { return {SystemErrorText(error)}; }

}  // namespace

InputFile::InputFile(const std::string& path) : handle_(STDIN_FILENO), owned_(path != "-") {
  if (!owned_) return;
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw Failure(errno);
  handle_ = fd;
}

InputFile::~InputFile() {
  if (owned_) ::close(static_cast<int>(handle_));
}

std::size_t InputFile::Read(std::byte* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(static_cast<int>(handle_), buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw Failure(errno);
  }
}

}  // namespace orvanta::scan
