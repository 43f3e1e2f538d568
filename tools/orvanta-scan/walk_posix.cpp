// The folder walk on POSIX: each folder opened relative to its parent's descriptor, never through
// a link, so that neither depth nor a folder swapped for a link during the walk leads it astray;
// a folder's identity is its device and inode.
#include "walk.h"
#include "walk_system.h"

#include "stream_output.h"

#include <orvanta/header.h>
#include <orvanta/scan_at.h>
#include <orvanta/fast_scan.h>
#include <orvanta/text.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <system_error>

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

namespace walk_system {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string SystemMessage(int error) { return SystemErrorText(error); }

Opened Failed(int error) {
  Opened opened;
  // ELOOP and ENOTDIR: a link or a file stands where a folder is opened without following links.
  opened.state = error == ELOOP || error == ENOTDIR ? Opened::State::kNotAFolder : Opened::State::kFailed;
  opened.reason = SystemMessage(error);
  return opened;
}

Opened Open(int fd) {
  if (fd < 0) return Failed(errno);
  Opened opened;
  opened.folder = std::make_shared<const OpenFolder>(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return Failed(errno);
  opened.state = Opened::State::kOpen;
  opened.identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), true};
  return opened;
}

}  // namespace

std::string ChildPath(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + '/' + name;
}

// The folders further up are opened again through "..", so that depth costs no descriptors.
std::size_t FoldersKeptOpen() { return 32; }

Opened OpenStart(const std::string& path) {
  Opened opened = Open(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (opened.state == Opened::State::kNotAFolder) opened.state = Opened::State::kFailed;
  return opened;
}

Opened OpenChild(const OpenFolder& parent, const std::string& name) {
  return Open(::openat(parent.Descriptor(), name.c_str(), kFolderFlags));
}

Opened OpenParent(const OpenFolder& child) { return Open(::openat(child.Descriptor(), "..", kFolderFlags)); }

std::optional<std::string> List(const OpenFolder& folder, std::vector<Entry>& entries) {
  const int fd = folder.Descriptor();
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return SystemMessage(errno);
  DIR* dir = ::fdopendir(copy);
  if (dir == nullptr) {
    const int error = errno;
    ::close(copy);
    return SystemMessage(error);
  }
  int error = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    unsigned char type = entry->d_type;
    struct stat info {};
    if (type == DT_UNKNOWN && ::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
      type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_REG;
    }
    Entry::Kind kind = type == DT_DIR ? Entry::Kind::kFolder : Entry::Kind::kFile;
    if (type == DT_LNK && ::fstatat(fd, entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode)) {
      kind = Entry::Kind::kFolderLink;
    }
    entries.push_back({std::string(entry->d_name), kind});
  }
  ::closedir(dir);
  if (error != 0) return SystemMessage(error);
  return std::nullopt;
}

}  // namespace walk_system

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool NamesNothing(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

HeaderInfo ScanFound(const FileToInspect& file, std::u16string_view path, Reading reading) {
  const bool whole = reading == Reading::kWholeFile;
  if (!file.folder) return whole ? ScanHeader(path) : ScanHeaderFast(path);
  const int folder = file.folder->Descriptor();
  return whole ? ScanHeaderAt(folder, file.name, path) : ScanHeaderFastAt(folder, file.name, path);
}

std::unique_ptr<SeekableFile> OpenFound(const FileToInspect& file, std::u16string_view path) {
  if (!file.folder) return std::make_unique<SeekableFile>(path);
  return std::make_unique<SeekableFile>(file.folder->Descriptor(), file.name, path);
}

}  // namespace orvanta::scan
