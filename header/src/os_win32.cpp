// Windows services of the header scan.
#include "os.h"

#include <orvanta/header.h>
#include <orvanta/text.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <type_traits>

namespace orvanta::os {
namespace {

// The seam spells the Windows types out so that its users need not include <windows.h>.
static_assert(std::is_same_v<HANDLE, void*>);
static_assert(std::is_same_v<DWORD, unsigned long>);
static_assert(std::is_same_v<BOOL, int>);
static_assert(sizeof(LARGE_INTEGER) == sizeof(std::int64_t));

SystemCalls g_calls{
    [](const wchar_t* path, unsigned long access, unsigned long share, unsigned long disposition,
       unsigned long attributes) -> void* {
      return ::CreateFileW(path, access, share, nullptr, disposition, attributes, nullptr);
    },
    [](void* file, std::int64_t* size) -> int {
      LARGE_INTEGER value{};
      const BOOL ok = ::GetFileSizeEx(file, &value);
      *size = value.QuadPart;
      return ok;
    },
    [](void* file, void* buffer, unsigned long size, unsigned long* got) -> int {
      return ::ReadFile(file, buffer, size, got, nullptr);
    },
    [](void* file) -> int { return ::CloseHandle(file); },
    [](std::size_t size) { return std::malloc(size); },
};

std::wstring Wide(std::u16string_view text) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

std::u16string FromWide(const wchar_t* text, std::size_t size) {
  return std::u16string(reinterpret_cast<const char16_t*>(text), size);
}

}  // namespace

SystemCalls& Calls() { return g_calls; }

ReadOnlyFile::ReadOnlyFile(std::u16string_view path) {
  // The system would stop at a NUL and open another file than the one named.
  if (path.find(u'\0') != std::u16string_view::npos) {
    throw EFOpenError(OpenFailureMessage(path, ERROR_INVALID_NAME));
  }
  // Others may read the file meanwhile; a handle that writes it, or that shuts readers out,
  // makes the open fail with a sharing violation.
  void* handle = g_calls.createFile(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (handle == INVALID_HANDLE_VALUE) {
    const auto error = static_cast<int>(::GetLastError());  // before the exception takes memory
    throw EFOpenError(OpenFailureMessage(path, error));
  }
  handle_ = handle;

  std::int64_t size = 0;
  if (!g_calls.getFileSizeEx(handle_, &size)) {
    const auto error = static_cast<int>(::GetLastError());
    Close();
    throw EFOpenError(OpenFailureMessage(path, error));
  }
  size_ = static_cast<std::uint64_t>(size);
}

ReadOnlyFile::~ReadOnlyFile() { Close(); }

void ReadOnlyFile::Close() {
  if (handle_ != nullptr) {
    g_calls.closeHandle(handle_);
    handle_ = nullptr;
  }
}

std::size_t ReadOnlyFile::Read(std::byte* buffer, std::size_t size) {
  unsigned long got = 0;
  const auto asked = static_cast<unsigned long>(std::min<std::size_t>(size, 0xFFFFFFFFu));
  if (!g_calls.readFile(handle_, buffer, asked, &got) || got == 0) {
    throw EReadError(std::u16string(kReadErrorText));
  }
  return std::min<std::size_t>(got, asked);
}

std::u16string AbsolutePath(std::u16string_view path) {
  const std::wstring wide = Wide(path);
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()),
                                            full.data(), nullptr);
    // A path the system cannot make absolute is shown as it was given.
    if (length == 0) return std::u16string(path);
    // Too small a buffer gets the size needed, terminator included; success gets the length.
    if (length < full.size()) return FromWide(full.data(), length);
    full.resize(length);
  }
}

std::u16string ErrorText(int error) {
  wchar_t* text = nullptr;
  // Language 0 asks for the user's language, falling back as the system does. A code the system
  // has no text for gives an empty description.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::u16string description = length != 0 ? FromWide(text, length) : std::u16string();
  ::LocalFree(text);
  return description;
}

}  // namespace orvanta::os

namespace orvanta {

const std::string& AnsiCodePage() {
  // The ANSI code page is fixed for the life of the process.
  static const std::string charset = "CP" + std::to_string(::GetACP());
  return charset;
}

const std::string& LocaleCharset() { return AnsiCodePage(); }

bool CodePageSettingIgnored() { return false; }

}  // namespace orvanta
