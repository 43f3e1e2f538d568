// Reading a file or standard input on Windows.
#include "input.h"

#include "path_text.h"
#include "walk_system.h"

#include <orvanta/text.h>

#include <windows.h>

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
  const std::u16string text = PathText(path);
  const std::wstring wide(text.begin(), text.end());
  HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw Failure(::GetLastError());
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
