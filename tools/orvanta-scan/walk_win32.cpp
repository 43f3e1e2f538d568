// The folder walk on Windows: long paths throughout, folders that are reparse points (links,
// junctions) left alone, and the system's reasons in the user's language.
#include "walk.h"

#include "path_text.h"

#include <orvanta/fast_scan.h>
#include <orvanta/header.h>
#include <orvanta/text.h>

#include <windows.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace orvanta::scan {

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

// Returns the literal form of a folder's full path ("\\?\C:\...", "\\?\UNC\server\share\..."),
// which reaches any depth, or nothing when the system cannot make the path full.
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

// Returns the system's description of an error in the user's language, in the ANSI code page,
// without its closing full stop and line break.
std::string SystemMessage(DWORD error) {
  char* text = nullptr;
  const DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, error, 0,
      reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length != 0 ? std::string(text, length) : "error " + std::to_string(error);
  ::LocalFree(text);
  while (!message.empty() && (static_cast<unsigned char>(message.back()) <= ' ' || message.back() == '.')) {
    message.pop_back();
  }
  return message;
}

struct Entry {
  std::wstring name;
  std::string bytes;  // the name's UTF-8, by which the entries are sorted
  bool folder;
};

// A folder being walked: its path as shown, its literal form, and the next entry to look at.
struct Level {
  std::wstring shown;
  std::wstring literal;
  std::vector<Entry> entries;
  std::size_t next = 0;
};

std::wstring Child(const std::wstring& folder, const std::wstring& name) {
  return !folder.empty() && IsSeparator(folder.back()) ? folder + name : folder + L'\\' + name;
}

// Lists a folder, sorted by the UTF-8 bytes of the names; folders that are reparse points are
// left out, so that no link or junction, and no cycle of them, is walked. Returns 0 or the error.
DWORD List(const std::wstring& literal, std::vector<Entry>& entries) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileExW((Child(literal, L"*")).c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : error;  // a drive's empty root has no "." either
  }
  DWORD error = 0;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (folder && (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) continue;
    entries.push_back({name, Bytes(name), folder});
  } while (::FindNextFileW(search, &found));
  if (::GetLastError() != ERROR_NO_MORE_FILES) error = ::GetLastError();
  ::FindClose(search);
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.bytes < b.bytes; });
  return error;
}

}  // namespace

bool IsFolder(const std::string& path) {
  const std::optional<std::wstring> literal = Literal(Wide(path));
  if (!literal) return false;
  const DWORD attributes = ::GetFileAttributesW(literal->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void WalkFolder(const std::string& folder, const std::function<void(FileToInspect)>& visit,
                const std::function<void(const std::string&, const std::string&)>& failed) {
  // The folders being walked, outermost first: depth costs heap, not stack.
  std::vector<Level> levels;
  auto enter = [&](std::wstring shown, std::optional<std::wstring> literal) {
    Level level;
    const DWORD error = literal ? List(*literal, level.entries) : DWORD{ERROR_PATH_NOT_FOUND};
    if (error != 0) {
      failed(Bytes(shown), SystemMessage(error));
      return;
    }
    level.shown = std::move(shown);
    level.literal = std::move(*literal);
    levels.push_back(std::move(level));
  };
  const std::wstring root = Wide(folder);
  enter(root, Literal(root));
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.entries.size()) {
      levels.pop_back();
      continue;
    }
    const Entry entry = std::move(level.entries[level.next++]);
    std::wstring shown = Child(level.shown, entry.name);
    if (entry.folder) {
      std::wstring literal = Child(level.literal, entry.name);
      enter(std::move(shown), std::move(literal));  // `level` is not used past this point
      continue;
    }
    std::string path = Bytes(shown);
    if (IsCandidateFile(PathText(path))) visit(FileToInspect(std::move(path)));
  }
}

HeaderInfo ScanFound(const FileToInspect&, std::u16string_view path, Reading reading) {
  return reading == Reading::kWholeFile ? ScanHeader(path) : ScanHeaderFast(path);
}

}  // namespace orvanta::scan
