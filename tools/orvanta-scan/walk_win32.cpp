// The folder walk: sorted by the names' bytes, its place kept on the heap, links not followed.
#include "walk.h"

#include <orvanta/fast_scan.h>
#include <orvanta/header.h>
#include <orvanta/text.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace orvanta::scan {
namespace {

namespace fs = std::filesystem;

// Paths travel as bytes: the file system's own on POSIX, UTF-8 on Windows, whose file system
// names are UTF-16.
std::string PathBytes(const fs::path& path) {
#ifdef _WIN32
  const std::u8string utf8 = path.u8string();
  return {reinterpret_cast<const char*>(utf8.data()), utf8.size()};
#else
  return path.native();
#endif
}

fs::path FromPathBytes(const std::string& bytes) {
#ifdef _WIN32
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(bytes.data()), bytes.size()));
#else
  return fs::path(bytes);
#endif
}

// Returns the system's description of an error, in the user's language: the start-up loads only
// the locale's character set, and the messages are loaded the first time one is needed.
std::string SystemMessage(const std::error_code& error) {
#ifdef LC_MESSAGES
  static const bool loaded = std::setlocale(LC_MESSAGES, "") != nullptr;
  (void)loaded;
#endif
  return error.message();
}

// Returns a folder's entries sorted by the raw bytes of their names, which keeps the order
// independent of the locale; reports a folder that cannot be read and returns nothing.
std::optional<std::vector<fs::directory_entry>> SortedEntries(
    const fs::path& folder,
    const std::function<void(const std::string&, const std::string&)>& failed) {
  std::error_code error;
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    entries.push_back(*it);
  }
  if (error) {
    failed(PathBytes(folder), SystemMessage(error));
    return std::nullopt;
  }
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return PathBytes(a.path().filename()) < PathBytes(b.path().filename());
  });
  return entries;
}

}  // namespace

bool IsFolder(const std::string& path) {
  std::error_code ignored;
  return fs::is_directory(FromPathBytes(path), ignored);
}

void WalkFolder(const std::string& folder, const std::function<void(FileToInspect)>& visit,
                const std::function<void(const std::string&, const std::string&)>& failed) {
  // The folders being walked, outermost first, each with the next entry to look at: depth
  // costs heap, not stack, so no tree is too deep for the walk.
  struct Level {
    std::vector<fs::directory_entry> entries;
    std::size_t next = 0;
  };
  std::vector<Level> levels;
  if (auto entries = SortedEntries(FromPathBytes(folder), failed)) {
    levels.push_back({std::move(*entries)});
  }
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.entries.size()) {
      levels.pop_back();
      continue;
    }
    const fs::directory_entry entry = std::move(level.entries[level.next++]);
    std::error_code ignored;
    if (entry.is_symlink(ignored)) {
      // Links to folders are left alone so that a link cycle cannot make the walk endless.
      if (fs::is_directory(entry.path(), ignored)) continue;
    } else if (entry.is_directory(ignored)) {
      if (auto entries = SortedEntries(entry.path(), failed)) {
        levels.push_back({std::move(*entries)});  // `level` is not used past this point
      }
      continue;
    }
    const std::string path = PathBytes(entry.path());
    if (IsCandidateFile(PathFromNative(path))) visit(path);
  }
}

HeaderInfo ScanFound(const FileToInspect&, std::u16string_view path, Reading reading) {
  return reading == Reading::kWholeFile ? ScanHeader(path) : ScanHeaderFast(path);
}

}  // namespace orvanta::scan
