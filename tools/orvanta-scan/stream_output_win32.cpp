// The program's output on Windows: a console shows UTF-16 text written with WriteConsoleW, as no
// code page of it need hold every character; files and pipes get UTF-8 bytes.
#include "stream_output.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>

namespace orvanta::scan {
namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Returns how many bytes of `text` end at a character's end: a character begun at the end waits.
std::size_t CompleteLength(std::string_view text) {
  std::size_t start = text.size();
  for (std::size_t back = 0; back < 3 && start > 0 && IsContinuation(text[start - 1]); ++back) --start;
  if (start == 0) return text.size();
  const auto lead = static_cast<unsigned char>(text[start - 1]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  const std::size_t have = text.size() - (start - 1);
  return have < length ? start - 1 : text.size();
}

}  // namespace

StreamOutput::StreamOutput(std::FILE* stream) : stream_(stream) {
  const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
  DWORD mode = 0;
  if (handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode)) console_ = handle;
}

StreamOutput::~StreamOutput() = default;

void StreamOutput::Failed(int error) {
  if (!failed_) error_ = error;
  failed_ = true;
}

void StreamOutput::Write(std::string_view text) {
  if (console_ == nullptr) {
    if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size()) Failed(errno);
    return;
  }
  // In pieces that fit a buffer on the stack, each ending at a character's end.
  wchar_t wide[1024];
  char bytes[1024];
  while (pendingSize_ + text.size() > 0) {
    std::size_t size = pendingSize_;
    std::copy(pending_, pending_ + pendingSize_, bytes);
    const std::size_t taken = std::min(text.size(), sizeof bytes - size);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(taken), bytes + size);
    size += taken;
    text.remove_prefix(taken);
    const std::size_t complete = CompleteLength({bytes, size});
    pendingSize_ = size - complete;
    std::copy(bytes + complete, bytes + size, pending_);
    if (complete == 0) return;  // the character's end comes with the next write
    const int units = ::MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(complete), wide, 1024);
    DWORD written = 0;
    for (int done = 0; done < units; done += static_cast<int>(written)) {
      if (!::WriteConsoleW(console_, wide + done, static_cast<DWORD>(units - done), &written, nullptr) ||
          written == 0) {
        Failed(0);  // the console's own failure, without an error number
        return;
      }
    }
  }
}

bool StreamOutput::Flush() {
  if (console_ == nullptr && (std::fflush(stream_) != 0 || std::ferror(stream_) != 0)) Failed(errno);
  return !failed_;
}

std::string StreamOutput::FailureReason() const { return error_ != 0 ? SystemErrorText(error_) : std::string(); }

void WriteBytesAsTheyAre(std::FILE* stream) { ::_setmode(::_fileno(stream), _O_BINARY); }

void SetStartLocale() { std::setlocale(LC_CTYPE, ""); }

std::string SystemErrorText(int error) { return std::strerror(error); }

}  // namespace orvanta::scan
