// The folder walk on POSIX: each folder opened relative to its parent's descriptor, never through
// a link, so that neither depth nor a folder swapped for a link during the walk leads it astray.
#include "walk.h"

#include "path_text.h"

#include <orvanta/header.h>
#include <orvanta/scan_at.h>
#include <orvanta/fast_scan.h>
#include <orvanta/text.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <memory>
#include <system_error>
#include <vector>

namespace orvanta::scan {

// A folder open for the walk, closed when the walk and every file found in it are done with it.
class OpenFolder {
 public:
  explicit OpenFolder(int fd) : fd_(fd) {}
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  ~OpenFolder() { ::close(fd_); }

  int Descriptor() const { return fd_; }

 private:
  int fd_;
};

namespace {

// The folders a walk keeps open at a time; those further up are opened again through ".." when
// the walk comes back to them, so that depth costs no descriptors.
constexpr std::size_t kOpenFolders = 32;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Returns the system's description of an error, in the user's language: the start-up loads only
// the locale's character set, and the messages are loaded the first time one is needed.
std::string SystemMessage(int error) {
  static const bool loaded = std::setlocale(LC_MESSAGES, "") != nullptr;
  (void)loaded;
  return std::error_code(error, std::generic_category()).message();
}

struct Entry {
  std::string name;
  bool folder;
};

// A folder being walked, with the next entry to look at.
struct Level {
  std::shared_ptr<const OpenFolder> folder;  // none while closed to spare descriptors
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
  std::vector<Entry> entries;
  std::size_t next = 0;
};

std::string Child(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + '/' + name;
}

// Lists an open folder, sorted by the raw bytes of the names, which keeps the order independent
// of the locale. Links to folders are left out, so that a link cycle cannot make the walk endless.
// Returns 0 or the error that stopped the listing.
int List(int fd, std::vector<Entry>& entries) {
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return errno;
  DIR* dir = ::fdopendir(copy);
  if (dir == nullptr) {
    const int error = errno;
    ::close(copy);
    return error;
  }
  int error = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    unsigned char type = entry->d_type;
    struct stat info {};
    if (type == DT_UNKNOWN && ::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
      type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_REG;
    }
    if (type == DT_LNK && ::fstatat(fd, entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode)) continue;
    entries.push_back({std::string(name), type == DT_DIR});
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return error;
}

// Opens a folder for the walk as a level; returns the error instead when it cannot be opened or
// listed. ELOOP and ENOTDIR: something other than a folder stands in its place now.
int Enter(int parent, const std::string& name, std::string path, std::vector<Level>& levels) {
  const int fd = ::openat(parent, name.c_str(), kFolderFlags);
  if (fd < 0) return errno;
  Level level;
  level.folder = std::make_shared<const OpenFolder>(fd);
  level.path = std::move(path);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return errno;
  level.device = info.st_dev;
  level.inode = info.st_ino;
  if (const int error = List(fd, level.entries)) return error;
  levels.push_back(std::move(level));
  // The folder furthest up that is still open is closed.
  if (levels.size() > kOpenFolders) levels[levels.size() - 1 - kOpenFolders].folder.reset();
  return 0;
}

// Opens again the folder of `level`, closed to spare descriptors, from its child's descriptor;
// returns false when the folder found there is no longer the one walked.
bool Reopen(Level& level, int child) {
  const int fd = ::openat(child, "..", kFolderFlags);
  if (fd < 0) return false;
  auto folder = std::make_shared<const OpenFolder>(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || info.st_dev != level.device || info.st_ino != level.inode) return false;
  level.folder = std::move(folder);
  return true;
}

}  // namespace

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void WalkFolder(const std::string& folder, const std::function<void(FileToInspect)>& visit,
                const std::function<void(const std::string&, const std::string&)>& failed) {
  // The folders being walked, outermost first: depth costs heap, not stack, so no tree is too
  // deep for the walk. The folder given is opened as named, through a link too.
  std::vector<Level> levels;
  {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Level top;
    struct stat info {};
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
      top.folder = std::make_shared<const OpenFolder>(fd);
      top.path = folder;
      if (::fstat(fd, &info) != 0) error = errno;
      top.device = info.st_dev;
      top.inode = info.st_ino;
      if (error == 0) error = List(fd, top.entries);
    }
    if (error != 0) {
      failed(folder, SystemMessage(error));
      return;
    }
    levels.push_back(std::move(top));
  }
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.entries.size()) {
      const std::shared_ptr<const OpenFolder> done = std::move(level.folder);
      levels.pop_back();
      if (!levels.empty() && !levels.back().folder && !Reopen(levels.back(), done->Descriptor())) {
        // Moved during the walk: what is left of it, and of the closed folders above, is out of
        // reach by the way the walk came.
        while (!levels.empty() && !levels.back().folder) {
          failed(levels.back().path, SystemMessage(ENOENT));
          levels.pop_back();
        }
      }
      continue;
    }
    const Entry entry = std::move(level.entries[level.next++]);
    std::string path = Child(level.path, entry.name);
    if (entry.folder) {
      const int error = Enter(level.folder->Descriptor(), entry.name, path, levels);
      // `level` may have moved past this point.
      if (error != 0 && error != ELOOP && error != ENOTDIR) failed(path, SystemMessage(error));
      continue;
    }
    if (IsCandidateFile(PathText(path))) visit(FileToInspect(std::move(path), level.folder, entry.name));
  }
}

HeaderInfo ScanFound(const FileToInspect& file, std::u16string_view path, Reading reading) {
  const bool whole = reading == Reading::kWholeFile;
  if (!file.folder) return whole ? ScanHeader(path) : ScanHeaderFast(path);
  const int folder = file.folder->Descriptor();
  return whole ? ScanHeaderAt(folder, file.name, path) : ScanHeaderFastAt(folder, file.name, path);
}

}  // namespace orvanta::scan
