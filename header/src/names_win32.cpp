// Windows path naming: the file-system path a name stands for, as shown and as opened.
#include "os.h"
#include "wide_win32.h"

#include <windows.h>

#include <optional>
#include <utility>
#include <vector>

namespace orvanta::os {
namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

bool StartsWithNoCase(std::u16string_view text, std::u16string_view upper) {
  if (text.size() < upper.size()) return false;
  for (std::size_t i = 0; i < upper.size(); ++i) {
    char16_t c = text[i];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
    if (c != upper[i]) return false;
  }
  return true;
}

// "\\.\", "\\?\", "//./" and their mixtures: the system's prefixes of the device namespace.
bool HasDevicePrefix(std::u16string_view name) {
  return name.size() >= 3 && IsSeparator(name[0]) && IsSeparator(name[1]) &&
         (name[2] == u'.' || name[2] == u'?') && (name.size() == 3 || IsSeparator(name[3]));
}

// Returns the length of "\\?\X:\" or "\\?\UNC\" at the front of the name, or 0: the literal
// forms of a drive's path and of a share's, the only ones of that namespace that are paths of a
// file system. The server of a share must be a name, not the device namespace again.
std::size_t LiteralPrefixLength(std::u16string_view name) {
  if (!name.starts_with(u"\\\\?\\")) return 0;
  const std::u16string_view rest = name.substr(4);
  if (rest.size() >= 3 && IsAsciiLetter(rest[0]) && rest[1] == u':' && rest[2] == u'\\') return 7;
  if (StartsWithNoCase(rest, u"UNC\\")) {
    const std::u16string_view server = rest.substr(4, rest.find(u'\\', 4) - 4);
    if (!server.empty() && server != u"." && server != u"?") return 8;
  }
  return 0;
}

// Appends the names of `rest` to `names`: empty names and "." go, ".." takes the name before
// it, if any (never the root). Every other name is kept as it is spelt.
void AppendNames(std::vector<std::u16string_view>& names, std::u16string_view rest) {
  for (std::size_t pos = 0; pos < rest.size();) {
    std::size_t end = pos;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::u16string_view name = rest.substr(pos, end - pos);
    if (name == u"..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != u".") {
      names.push_back(name);
    }
    pos = end + 1;
  }
}

// Splits off the first name of `names`: returns it and what follows its separator.
std::pair<std::u16string_view, std::u16string_view> FirstName(std::u16string_view names) {
  std::size_t end = 0;
  while (end < names.size() && !IsSeparator(names[end])) ++end;
  return {names.substr(0, end), end < names.size() ? names.substr(end + 1) : std::u16string_view()};
}

// An absolute name taken apart: its root as shown ("X:", "\\server\share"), and the names after it.
struct Rooted {
  std::u16string root;
  bool share = false;
  std::u16string_view rest;
};

// Takes apart an absolute name: a drive's ("X:\..."), a share's ("\\server\share..."), or either
// in its literal form, as the current folder may be given.
std::optional<Rooted> TakeRoot(std::u16string_view absolute) {
  const std::size_t literal = LiteralPrefixLength(absolute);
  const std::u16string_view body = absolute.substr(literal);
  Rooted rooted;
  if (literal == 8 || (literal == 0 && body.size() >= 2 && IsSeparator(body[0]) && IsSeparator(body[1]))) {
    // A share's root is its server and its name; ".." stops there.
    const auto [server, after_server] = FirstName(literal == 8 ? body : body.substr(2));
    const auto [share_name, after_share] = FirstName(after_server);
    rooted.root = u"\\\\" + std::u16string(server);
    if (!share_name.empty()) rooted.root += u"\\" + std::u16string(share_name);
    rooted.share = true;
    rooted.rest = after_share;
  } else if (body.size() >= 3 && body[1] == u':' && IsSeparator(body[2])) {
    rooted.root = std::u16string(body.substr(0, 2));
    rooted.rest = body.substr(3);
  } else {
    return std::nullopt;
  }
  return rooted;
}

// Returns the full path of an absolute name, "." and ".." resolved.
std::optional<FileSystemPath> FromAbsolute(std::u16string_view absolute) {
  const std::optional<Rooted> rooted = TakeRoot(absolute);
  if (!rooted) return std::nullopt;
  std::vector<std::u16string_view> names;
  AppendNames(names, rooted->rest);
  FileSystemPath path;
  path.shown = rooted->root;
  for (const std::u16string_view name : names) {
    path.shown += u'\\';
    path.shown += name;
  }
  // A drive's root keeps its separator, and so does a name that ends in one.
  if (names.empty() ? !rooted->share : IsSeparator(absolute.back())) path.shown += u'\\';
  path.opened = rooted->share ? u"\\\\?\\UNC" + path.shown.substr(1) : u"\\\\?\\" + path.shown;
  return path;
}

// Returns the text a system call writes into a buffer, or nothing when the call fails. The call
// returns the text's length, or the size it needs, terminator included, when the buffer is too
// small.
template <class Call>
std::optional<std::u16string> TextOfCall(Call call) {
  std::wstring text(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = call(static_cast<DWORD>(text.size()), text.data());
    if (length == 0) return std::nullopt;
    if (length < text.size()) return FromWide(text.data(), length);
    text.resize(length);
  }
}

std::optional<std::u16string> CurrentFolder() {
  return TextOfCall([](DWORD size, wchar_t* text) { return ::GetCurrentDirectoryW(size, text); });
}

// Returns the current folder of a drive ("X:"), which the system keeps for each drive.
std::optional<std::u16string> DriveFolder(std::u16string_view drive) {
  const std::wstring name = Wide(drive);
  return TextOfCall([&name](DWORD size, wchar_t* text) {
    return ::GetFullPathNameW(name.c_str(), size, text, nullptr);
  });
}

}  // namespace

std::optional<FileSystemPath> FileSystemPathOf(std::u16string_view name) {
  if (name.empty()) return std::nullopt;
  if (LiteralPrefixLength(name) != 0) return FileSystemPath{std::u16string(name), std::u16string(name)};
  if (HasDevicePrefix(name)) return std::nullopt;
  // The system would turn a device's name ("NUL", "COM1.ai") into the device; joined with its
  // folder here and opened in the literal form, it is the file of that folder.
  const bool drive = name.size() >= 2 && name[1] == u':' && !IsSeparator(name[0]);
  if ((drive && name.size() >= 3 && IsSeparator(name[2])) ||
      (name.size() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1]))) {
    return FromAbsolute(name);
  }
  std::optional<std::u16string> base;
  std::u16string_view rest = name;
  if (drive) {
    base = DriveFolder(name.substr(0, 2));
    rest = name.substr(2);
  } else {
    base = CurrentFolder();
    // A name from the root goes from that of the current folder's drive or share.
    if (base && IsSeparator(name[0])) {
      const std::optional<Rooted> rooted = TakeRoot(*base);
      base = rooted ? std::optional(rooted->root) : std::nullopt;
    }
  }
  if (!base) return std::nullopt;
  return FromAbsolute(*base + u"\\" + std::u16string(rest));
}

std::u16string AbsolutePath(std::u16string_view path) {
  // A name that is no path of a file system is shown as it was given.
  const std::optional<FileSystemPath> full = FileSystemPathOf(path);
  return full ? full->shown : std::u16string(path);
}

}  // namespace orvanta::os
