// The program's output on POSIX: UTF-8 bytes, whatever the stream is.
#include "stream_output.h"

#include <orvanta/text.h>

#include <cerrno>
#include <clocale>
#include <system_error>

namespace orvanta::scan {

StreamOutput::StreamOutput(std::FILE* stream) : stream_(stream) {}

void StreamOutput::Failed(int error) {
  if (!failed_) error_ = error;
  failed_ = true;
}

void StreamOutput::Write(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size()) Failed(errno);
}

bool StreamOutput::Flush() {
  if (std::fflush(stream_) != 0 || std::ferror(stream_) != 0) Failed(errno);
  return !failed_;
}

std::string StreamOutput::FailureReason() const { return error_ != 0 ? SystemErrorText(error_) : std::string(); }

std::string SystemErrorText(int error) {
  // The start-up loads only the locale's character set; the messages are loaded the first time
  // one is needed.
  static const bool loaded = std::setlocale(LC_MESSAGES, "") != nullptr;
  (void)loaded;
  return ToUtf8(DecodeBytes(std::error_code(error, std::generic_category()).message(), LocaleCharset()));
}

}  // namespace orvanta::scan
