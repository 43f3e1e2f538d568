// Windows file calls of the header scan: opening and reading files, the system's error texts,
// the ANSI code page.
#include "decode.h"
#include "os.h"
#include "wide_win32.h"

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
    [](void* file) -> unsigned long { return ::GetFileType(file); },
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

// What a name that is not a file of a disk is refused with, before the open or after it: the
// system's "cannot find the device specified", as a special file on POSIX gets "no such device".
constexpr int kNotAFile = ERROR_BAD_UNIT;

}  // namespace

SystemCalls& Calls() { return g_calls; }

ReadOnlyFile::ReadOnlyFile(std::u16string_view path) {
  // The system would stop at a NUL and open another file than the one named.
  if (path.find(u'\0') != std::u16string_view::npos) {
    throw EFOpenError(OpenFailureMessage(path, ERROR_INVALID_NAME));
  }
  if (path.empty()) throw EFOpenError(OpenFailureMessage(path, ERROR_PATH_NOT_FOUND));
  // Every name is a path of a file system; a name of the device namespace is never opened.
  const std::optional<FileSystemPath> full = FileSystemPathOf(path);
  if (!full) throw EFOpenError(OpenFailureMessage(path, kNotAFile));
  // Others may read the file meanwhile; a handle that writes it, or that shuts readers out,
  // makes the open fail with a sharing violation. Should a share's name reach a pipe after all
  // ("\\server\pipe\..."), its server learns nothing of who opened it and cannot act as them.
  void* handle = g_calls.createFile(Wide(full->opened).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                    OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | SECURITY_SQOS_PRESENT | SECURITY_ANONYMOUS);
  if (handle == INVALID_HANDLE_VALUE) {
    const auto error = static_cast<int>(::GetLastError());  // before the exception takes memory
    throw EFOpenError(OpenFailureMessage(path, error));
  }
  handle_ = handle;
  // Only a file of a disk is read: not a pipe, a console, a port, nor (under Wine) a device or
  // a FIFO of the host.
  if (g_calls.getFileType(handle_) != FILE_TYPE_DISK) {
    Close();
    throw EFOpenError(OpenFailureMessage(path, kNotAFile));
  }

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

void ReadOnlyFile::Seek(std::uint64_t offset) {
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(offset);
  if (offset > static_cast<std::uint64_t>(INT64_MAX) || !::SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN)) {
    throw EReadError(std::u16string(kReadErrorText));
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

bool AnsiCodePageDeferred() { return false; }

}  // namespace orvanta
