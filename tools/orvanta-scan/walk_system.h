// What each system does for the folder walk (walk_posix.cpp, walk_win32.cpp): opening a folder,
// telling which folder it is, and listing it. The walk's rules are walk.cpp's.
#pragma once

#include "inspect.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvanta::scan::walk_system {

// Which folder a folder is: two with the same identity are one, wherever they show.
struct Identity {
  std::uint64_t device = 0;
  std::uint64_t node = 0;
  bool known = false;  // the system could not tell
  auto operator<=>(const Identity&) const = default;
};

// An entry of a folder as listed: its name as the tool's path bytes, and what it is.
struct Entry {
  enum class Kind {
    kFile,        // anything but a folder: a file, a link to one, a device, ...
    kFolder,
    kFolderLink,  // a link to a folder, or on Windows a folder that is a reparse point
  };
  std::string name;
  Kind kind = Kind::kFile;
};

struct Opened {
  enum class State {
    kOpen,
    kNotAFolder,  // something other than a folder stands there now: a link, a file
    kFailed,
  };
  State state = State::kFailed;
  std::shared_ptr<const OpenFolder> folder;
  Identity identity;
  std::string reason;  // for kFailed: the system's description, UTF-8, in the user's language
};

#ifdef _WIN32
// Returns the literal form of a path's full path ("\\?\C:\...", "\\?\UNC\server\share\..."),
// which reaches any depth, or nothing for a name of the device namespace or one the system
// cannot make full.
std::optional<std::wstring> Literal(const std::wstring& path);

// Returns the literal form of a path of a drive or a share ("\\?\C:\...", "\\?\UNC\server\..."),
// or nothing for any other: the device namespace (\\.\, \\?\ before anything but a drive or
// UNC\, a device's name such as NUL) is never opened nor listed.
std::optional<std::wstring> FileSystemLiteral(const std::wstring& path);

// Returns the system's description of an error (a DWORD) in the user's language, as UTF-8,
// without its closing full stop (the ASCII one or the ideographic "。") and line break.
std::string SystemMessage(unsigned long error);
#endif

// Returns the path of an entry of a folder, from the folder's path and the entry's name.
std::string ChildPath(const std::string& folder, const std::string& name);

// The folders a walk keeps open at a time; those further up are opened again when the walk
// comes back to them.
std::size_t FoldersKeptOpen();

// Opens the folder the walk starts at, by the path as given, through a link too.
Opened OpenStart(const std::string& path);

// Opens a folder by its name in an open folder, never through a link.
Opened OpenChild(const OpenFolder& parent, const std::string& name);

// Opens the folder that holds an open folder now, the system's quick way back up; the walk
// checks that it is the one it came from.
Opened OpenParent(const OpenFolder& child);

// Lists an open folder, every entry the system gives, in its order. Returns the system's reason
// (UTF-8) when the listing could not be finished.
std::optional<std::string> List(const OpenFolder& folder, std::vector<Entry>& entries);

}  // namespace orvanta::scan::walk_system
