// The command line on Windows: split as the system splits it, the wildcards of arguments that
// were not quoted expanded in the folder they name, through its literal long form.
#include "command_line.h"

#include "path_text.h"
#include "walk_system.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cwctype>
#include <optional>
#include <string_view>

namespace orvanta::scan {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }
bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }
bool HasWildcard(std::wstring_view text) { return text.find_first_of(L"*?") != std::wstring_view::npos; }

// For each argument after the program's name, whether a quote of the line (not one escaped by
// a backslash) stood in it; the boundaries are CommandLineToArgvW's.
std::vector<bool> QuotedArguments(const wchar_t* s) {
  // The program's name: up to the closing quote, or the first blank; backslashes are plain.
  if (*s == L'"') {
    for (++s; *s != L'\0';) {
      if (*s++ == L'"') break;
    }
  } else {
    while (*s != L'\0' && !IsBlank(*s)) ++s;
  }
  std::vector<bool> quoted;
  while (IsBlank(*s)) ++s;
  if (*s != L'\0') quoted.push_back(false);
  int quotes = 0, backslashes = 0;
  while (*s != L'\0') {
    if (IsBlank(*s) && quotes == 0) {
      while (IsBlank(*s)) ++s;
      if (*s != L'\0') quoted.push_back(false);
      backslashes = 0;
    } else if (*s == L'\\') {
      ++backslashes;
      ++s;
    } else if (*s == L'"') {
      if (backslashes % 2 == 0) {
        ++quotes;
        quoted.back() = true;
      }
      ++s;
      backslashes = 0;
      // A run of quotes: every third one is a quote of the text.
      while (*s == L'"') {
        ++quotes;
        ++s;
      }
      quotes %= 3;
      if (quotes == 2) quotes = 0;
    } else {
      backslashes = 0;
      ++s;
    }
  }
  return quoted;
}

// Upper case by the system's invariant rules, so that a name matches its pattern in any case as
// the file system's names do.
std::wstring Upper(std::wstring_view text) {
  std::wstring upper(text.size(), L'\0');
  if (text.empty()) return upper;
  const int length = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.data(), static_cast<int>(text.size()),
                                     upper.data(), static_cast<int>(upper.size()), nullptr, nullptr, 0);
  if (length <= 0) return std::wstring(text);
  upper.resize(static_cast<std::size_t>(length));
  return upper;
}

// `*` any run of characters, `?` exactly one, a surrogate pair being one. The folder is listed
// whole and matched here: the system's own matching lets `?` match nothing before a dot or one
// half of a pair, and a short 8.3 name match in the place of the long one.
bool Matches(std::wstring_view pattern, std::wstring_view name) {
  std::size_t p = 0, n = 0, star = std::wstring_view::npos, resume = 0;
  const auto character = [&](std::size_t at) -> std::size_t {
    return at + 1 < name.size() && IS_HIGH_SURROGATE(name[at]) && IS_LOW_SURROGATE(name[at + 1]) ? 2 : 1;
  };
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == name[n])) {
      n += pattern[p] == L'?' ? character(n) : 1;
      ++p;
    } else if (star != std::wstring_view::npos) {
      p = star + 1;
      resume += character(resume);
      n = resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

// The files and folders the argument's last component matches in its folder, each spelt as the
// folder was given; the argument itself when it has no wildcard there or nothing matches.
std::vector<std::wstring> Expand(const std::wstring& argument) {
  std::size_t start = argument.find_last_of(L"\\/");
  start = start == std::wstring::npos ? 0 : start + 1;
  if (start == 0 && argument.size() >= 2 && argument[1] == L':') start = 2;  // "C:*.eps"
  const std::wstring folder = argument.substr(0, start), pattern = argument.substr(start);
  std::wstring_view folder_names = folder;
  if (folder_names.starts_with(L"\\\\?\\")) folder_names.remove_prefix(4);
  // A wildcard in a folder's name is that folder's name.
  if (!HasWildcard(pattern) || HasWildcard(folder_names)) return {argument};
  // Only a folder of a disk or a share: the device namespace is never listed.
  const std::optional<std::wstring> literal = walk_system::FileSystemLiteral(folder.empty() ? L"." : folder);
  if (!literal) return {argument};
  std::wstring search = *literal;
  if (!IsSeparator(search.back())) search += L'\\';
  search += L'*';
  WIN32_FIND_DATAW found{};
  const HANDLE listing =
      ::FindFirstFileExW(search.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (listing == INVALID_HANDLE_VALUE) return {argument};
  const std::wstring upper_pattern = Upper(pattern);
  std::vector<std::wstring> names;
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L".." || (found.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) continue;
    if (Matches(upper_pattern, Upper(name))) names.push_back(folder + std::wstring(name));
  } while (::FindNextFileW(listing, &found));
  ::FindClose(listing);
  if (names.empty()) return {argument};
  std::sort(names.begin(), names.end());  // wchar_t is a UTF-16 code unit: ordinal order
  return names;
}

}  // namespace

std::vector<std::string> ProgramArguments(int, char**) {
  const wchar_t* const line = ::GetCommandLineW();
  int count = 0;
  wchar_t** const wide = ::CommandLineToArgvW(line, &count);
  if (wide == nullptr) return {};
  // Where the split is not the system's own, nothing is expanded.
  std::vector<bool> quoted = QuotedArguments(line);
  if (count < 1 || quoted.size() != static_cast<std::size_t>(count - 1)) quoted.assign(count > 1 ? static_cast<std::size_t>(count - 1) : 0, true);
  std::vector<std::string> arguments;
  const auto add = [&](std::wstring_view text) {
    arguments.push_back(PathBytes(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size())));
  };
  for (int i = 1; i < count; ++i) {
    if (quoted[static_cast<std::size_t>(i - 1)]) {
      add(wide[i]);
      continue;
    }
    for (const std::wstring& name : Expand(wide[i])) add(name);
  }
  ::LocalFree(wide);
  return arguments;
}

}  // namespace orvanta::scan
