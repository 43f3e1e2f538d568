// Reading a file or standard input on Windows.
#include "input.h"

#include "path_text.h"
#include "walk_system.h"

#include <orvanta/text.h>

#include <windows.h>

#include <optional>
#include <string>

namespace orvanta::scan {
namespace {

InputError Failure(DWORD error) { return {walk_system::SystemMessage(error)}; }

}  // namespace

InputFile::InputFile(const std::string& path) : owned_(path != "-") {
  if (!owned_) {
    handle_ = reinterpret_cast<std::intptr_t>(::GetStdHandle(STD_INPUT_HANDLE));
    return;
  }
  // The system would stop at a NUL and open another file than the one named.
  if (path.find('\0') != std::string::npos) throw Failure(ERROR_INVALID_NAME);
  // As every path the tool opens: in its literal long form, so that no path is too long, and
  // never a name of the device namespace (NUL, \\.\..., \\?\ before anything but a drive or UNC\).
  const std::u16string text = PathText(path);
  const std::optional<std::wstring> literal = walk_system::FileSystemLiteral(std::wstring(text.begin(), text.end()));
  if (!literal) throw Failure(ERROR_BAD_UNIT);
  // Should a share's name reach a pipe, its server learns nothing of who opened it.
  HANDLE file = ::CreateFileW(literal->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | SECURITY_SQOS_PRESENT | SECURITY_ANONYMOUS, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw Failure(::GetLastError());
  // A file of a disk, or a pipe as on POSIX; a console, a port or (under Wine) the host's
  // devices, which may never end, are not read.
  const DWORD type = ::GetFileType(file);
  if (type != FILE_TYPE_DISK && type != FILE_TYPE_PIPE) {
    ::CloseHandle(file);
    throw Failure(ERROR_BAD_UNIT);
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
}

InputFile::~InputFile() {
  if (owned_) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::size_t InputFile::Read(std::byte* buffer, std::size_t size) {
  const HANDLE handle = reinterpret_cast<HANDLE>(handle_);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return 0;  // no standard input at all
  DWORD got = 0;
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (::ReadFile(handle, buffer, wanted, &got, nullptr)) return got;
  const DWORD error = ::GetLastError();
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;  // the writer is done
  throw Failure(error);
}

}  // namespace orvanta::scan
