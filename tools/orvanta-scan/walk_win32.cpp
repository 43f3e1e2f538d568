// The folder walk on Windows: long paths throughout, folders that are reparse points (links,
// junctions, mount points) left alone, a folder's identity its volume's serial number and file
// index, and the system's reasons in the user's language.
#include "walk.h"
#include "walk_system.h"

#include "path_text.h"

#include <orvanta/fast_scan.h>
#include <orvanta/header.h>
#include <orvanta/text.h>

#include <windows.h>

#include <cwctype>
#include <optional>

namespace orvanta::scan {

// A folder of the walk: its literal path, by which its files are reached. No handle is kept,
// so that the walk never holds a folder against being moved or deleted.
class OpenFolder {
 public:
  explicit OpenFolder(std::wstring literal) : literal_(std::move(literal)) {}
  const std::wstring& Literal() const { return literal_; }

 private:
  std::wstring literal_;
};

namespace walk_system {
namespace {

// Paths travel as bytes (path_text.h); Windows names are UTF-16.
std::wstring Wide(const std::string& bytes) {
  const std::u16string text = PathText(bytes);
  return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

std::string Bytes(const std::wstring& text) {
  return PathBytes(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring Child(const std::wstring& folder, const std::wstring& name) {
  return !folder.empty() && IsSeparator(folder.back()) ? folder + name : folder + L'\\' + name;
}

}  // namespace

std::string SystemMessage(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, error, 0,
      reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = length != 0 ? std::wstring(text, length) : L"error " + std::to_wstring(error);
  ::LocalFree(text);
  // The texts end in a full stop, the Japanese ones in the ideographic one (U+3002), and a line
  // break; the tool's lines go on after the reason, or end there, as the POSIX reasons do.
  while (!message.empty() && (message.back() <= L' ' || message.back() == L'.' || message.back() == L'\u3002')) {
    message.pop_back();
  }
  return ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(message.data()), message.size()));
}

namespace {

Opened Failed(DWORD error) {
  Opened opened;
  opened.reason = SystemMessage(error);
  return opened;
}

// Opens the folder at the literal path for its identity; a reparse point is not followed.
Opened Open(std::wstring literal) {
  const HANDLE handle = ::CreateFileW(literal.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Failed(::GetLastError());
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
  const DWORD error = ::GetLastError();
  ::CloseHandle(handle);
  Opened opened;
  if (!known) return Failed(error);
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    opened.state = Opened::State::kNotAFolder;
    return opened;
  }
  opened.state = Opened::State::kOpen;
  opened.identity = {info.dwVolumeSerialNumber,
                     (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow, true};
  opened.folder = std::make_shared<const OpenFolder>(std::move(literal));
  return opened;
}

}  // namespace

std::optional<std::wstring> Literal(const std::wstring& folder) {
  if (folder.starts_with(L"\\\\?\\")) return folder;
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFullPathNameW(folder.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return std::nullopt;
    if (length < full.size()) {
      full.resize(length);
      break;
    }
    full.resize(length);
  }
  if (full.starts_with(L"\\\\.\\")) return std::nullopt;  // a device, not a folder
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::optional<std::wstring> FileSystemLiteral(const std::wstring& path) {
  std::optional<std::wstring> literal = Literal(path);
  if (!literal) return std::nullopt;
  const std::wstring_view rest = std::wstring_view(*literal).substr(4);
  // Past \\?\ only a backslash separates names.
  if (rest.size() >= 3 && std::iswalpha(static_cast<wint_t>(rest[0])) && rest[1] == L':' && rest[2] == L'\\') {
    return literal;
  }
  if (rest.size() >= 4 && CompareStringOrdinal(rest.data(), 4, L"UNC\\", 4, TRUE) == CSTR_EQUAL) {
    const std::wstring_view server = rest.substr(4, rest.find(L'\\', 4) - 4);
    if (!server.empty() && server != L"." && server != L"?") return literal;
  }
  return std::nullopt;
}

std::string ChildPath(const std::string& folder, const std::string& name) {
  return !folder.empty() && IsSeparator(static_cast<wchar_t>(folder.back())) ? folder + name : folder + '\\' + name;
}

// Folders are reached by path, which costs no handle: every one stays open.
std::size_t FoldersKeptOpen() { return static_cast<std::size_t>(-1); }

Opened OpenStart(const std::string& path) {
  const std::optional<std::wstring> literal = Literal(Wide(path));
  if (!literal) return Failed(ERROR_PATH_NOT_FOUND);
  // The start is opened as named, a link or junction too.
  const HANDLE handle = ::CreateFileW(literal->c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Failed(::GetLastError());
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
  ::CloseHandle(handle);
  if (known && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return Failed(ERROR_DIRECTORY);
  Opened opened;
  opened.state = Opened::State::kOpen;
  if (known) {
    opened.identity = {info.dwVolumeSerialNumber,
                       (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow, true};
  }
  opened.folder = std::make_shared<const OpenFolder>(*literal);
  return opened;
}

Opened OpenChild(const OpenFolder& parent, const std::string& name) {
  return Open(Child(parent.Literal(), Wide(name)));
}

Opened OpenParent(const OpenFolder& child) {
  const std::wstring& literal = child.Literal();
  const std::size_t last = literal.find_last_of(L"\\/");
  if (last == std::wstring::npos || last < 4) return Failed(ERROR_PATH_NOT_FOUND);
  return Open(literal.substr(0, last));
}

std::optional<std::string> List(const OpenFolder& folder, std::vector<Entry>& entries) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileExW(Child(folder.Literal(), L"*").c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return std::nullopt;  // a drive's empty root has no "." either
    return SystemMessage(error);
  }
  do {
    Entry::Kind kind = Entry::Kind::kFile;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      kind = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? Entry::Kind::kFolderLink
                                                                           : Entry::Kind::kFolder;
    }
    entries.push_back({Bytes(found.cFileName), kind});
  } while (::FindNextFileW(search, &found));
  const DWORD error = ::GetLastError();
  ::FindClose(search);
  if (error != ERROR_NO_MORE_FILES) return SystemMessage(error);
  return std::nullopt;
}

}  // namespace walk_system

bool IsFolder(const std::string& path) {
  const std::optional<std::wstring> literal = walk_system::Literal(walk_system::Wide(path));
  if (!literal) return false;
  const DWORD attributes = ::GetFileAttributesW(literal->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool NamesNothing(const std::string& path) {
  const std::optional<std::wstring> literal = walk_system::Literal(walk_system::Wide(path));
  if (!literal) return false;
  if (::GetFileAttributesW(literal->c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD error = ::GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

HeaderInfo ScanFound(const FileToInspect& file, std::u16string_view path, Reading reading) {
  // Reached by its path: a file's full path is its literal form, read as the library reads it.
  (void)file;
  return reading == Reading::kWholeFile ? ScanHeader(path) : ScanHeaderFast(path);
}

std::unique_ptr<SeekableFile> OpenFound(const FileToInspect&, std::u16string_view path) {
  return std::make_unique<SeekableFile>(path);
}

}  // namespace orvanta::scan
