// The program's output on POSIX: UTF-8 bytes, whatever the stream is.
#include "stream_output.h"

#include <orvanta/text.h>

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <clocale>
#include <system_error>

namespace orvanta::scan {

StreamOutput::StreamOutput(std::FILE* stream)
    : stream_(stream), fd_(::fileno(stream)), lines_(stream != stderr) {}

StreamOutput::~StreamOutput() { Flush(); }

void StreamOutput::Failed(int error) {
  if (!failed_) error_ = error;
  failed_ = true;
}

void StreamOutput::Write(std::string_view text) {
  if (!lines_) {
    if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size()) Failed(errno);
    return;
  }
  while (!text.empty() && !failed_) {
    const std::size_t newline = text.find('\n');
    const std::string_view piece = text.substr(0, newline == std::string_view::npos ? text.size() : newline + 1);
    text.remove_prefix(piece.size());
    // The lines before go on first when this one would take the write past a pipe's atomic size.
    if (complete_ > 0 && size_ + piece.size() > PIPE_BUF) Hand(complete_);
    if (size_ + piece.size() > kBufferSize) {
      Hand(size_);  // a line longer than the buffer: in pieces, as they come
      if (piece.size() > kBufferSize) {
        WriteAll(piece.data(), piece.size());
        continue;
      }
    }
    std::memcpy(buffer_ + size_, piece.data(), piece.size());
    size_ += piece.size();
    if (piece.back() == '\n') complete_ = size_;
  }
}

bool StreamOutput::Flush() {
  if (!lines_) {
    if (std::fflush(stream_) != 0 || std::ferror(stream_) != 0) Failed(errno);
  }
  Hand(size_);
  return !failed_;
}

// Hands the first `size` bytes of the buffer on in one write, and keeps the rest.
void StreamOutput::Hand(std::size_t size) {
  if (size == 0) return;
  WriteAll(buffer_, size);
  std::memmove(buffer_, buffer_ + size, size_ - size);
  size_ -= size;
  complete_ = complete_ > size ? complete_ - size : 0;
}

void StreamOutput::WriteAll(const char* bytes, std::size_t size) {
  while (size > 0 && !failed_) {
    const ssize_t written = ::write(fd_, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      Failed(written < 0 ? errno : EIO);
      return;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

std::string StreamOutput::FailureReason() const { return error_ != 0 ? SystemErrorText(error_) : std::string(); }

void WriteBytesAsTheyAre(std::FILE*) {}

void SetStartLocale() {}

std::string SystemErrorText(int error) {
  // The start loads no locale: the C library gives its texts in the character set of the
  // locale's LC_CTYPE, so both are loaded the first time one is needed.
  static const bool loaded = (std::setlocale(LC_CTYPE, ""), std::setlocale(LC_MESSAGES, ""), true);
  (void)loaded;
  return ToUtf8(DecodeBytes(std::error_code(error, std::generic_category()).message(), LocaleCharset()));
}

}  // namespace orvanta::scan
