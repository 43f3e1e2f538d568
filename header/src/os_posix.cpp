// POSIX file calls of the header scan: opening, reading and naming files.
#include "os.h"

#include <orvanta/header.h>
#include <orvanta/text.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <limits>
#include <vector>

namespace orvanta::os {
namespace {

SystemCalls g_calls{
    [](int folder, const char* path, int flags) { return ::openat(folder, path, flags); },
    [](int fd, struct stat* info) { return ::fstat(fd, info); },
    [](int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); },
    [](int fd) { return ::close(fd); },
    [](std::size_t size) { return std::malloc(size); },
};

// The error reported for a file that another process holds in a conflicting way.
constexpr int kSharingViolation = EBUSY;

// Linux has no share modes. Others may read, none may write: a read lease is refused while
// anyone holds the file open for writing, and a shared lock while anyone holds an exclusive
// one. A lease is permitted only on one's own files, or to a privileged process; elsewhere the
// check is skipped without asking. Returns 0 or the error to report.
int CheckSharing(int fd, const struct stat& info) {
  int result;
  do {
    result = ::flock(fd, LOCK_SH | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0 && errno == EWOULDBLOCK) return kSharingViolation;

  // Asked once: the user a process runs as does not change under its scans.
  static const uid_t user = ::geteuid();
  if (user != info.st_uid && user != 0) return 0;
  // A lease break is signalled to the holder, SIGIO by default, which would end the process;
  // SIGURG is ignored unless handled. The lease is dropped again at once: it is only a probe,
  // and a writer that opened the file while it was held would wait for it.
  ::fcntl(fd, F_SETSIG, SIGURG);
  if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
  } else if (errno == EAGAIN) {
    return kSharingViolation;
  }
  return 0;
}

// A descriptor closed when it goes out of scope.
struct Descriptor {
  explicit Descriptor(int descriptor) : fd(descriptor) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) g_calls.close(fd);
  }
  int fd;
};

int OpenAt(int folder, const char* path, int flags) {
  int fd;
  do {
    fd = g_calls.openAt(folder, path, flags);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Opens for reading the regular file that the O_PATH descriptor `named` names. The way through
// /proc reaches that very file whatever has happened to its name since (its path made on the
// stack). Without /proc the name is opened again and must still be the same file; a rename in
// that short window can then still make the open reach something else, which is refused
// afterwards.
int OpenRegular(int named, int folder, const std::string& native, const struct stat& expected) {
  constexpr int kFlags = O_RDONLY | O_NOCTTY | O_CLOEXEC;
  constexpr std::string_view kOwnFds = "/proc/self/fd/";
  char through_proc[kOwnFds.size() + 12];
  char* end = std::copy(kOwnFds.begin(), kOwnFds.end(), through_proc);
  end = std::to_chars(end, through_proc + sizeof through_proc - 1, named).ptr;
  *end = '\0';
  const int fd = OpenAt(AT_FDCWD, through_proc, kFlags);
  if (fd >= 0 || errno != ENOENT) return fd;
  const int again = OpenAt(folder, native.c_str(), kFlags | O_NONBLOCK);
  if (again < 0) return again;
  struct stat info {};
  if (g_calls.fstat(again, &info) != 0 || info.st_dev != expected.st_dev ||
      info.st_ino != expected.st_ino) {
    g_calls.close(again);
    errno = ENXIO;
    return -1;
  }
  return again;
}

}  // namespace

SystemCalls& Calls() { return g_calls; }

ReadOnlyFile::ReadOnlyFile(std::u16string_view path) {
  // A name the file system cannot hold is refused as the system would refuse it.
  const std::optional<std::string> native = NativeFromPath(path);
  if (!native) throw EFOpenError(OpenFailureMessage(path, EILSEQ));
  Open(AT_FDCWD, *native, path);
}

ReadOnlyFile::ReadOnlyFile(int folder, std::string_view name, std::u16string_view shown) {
  Open(folder, std::string(name), shown);
}

void ReadOnlyFile::Open(int folder, const std::string& name, std::u16string_view shown) {
  if (name.empty()) throw EFOpenError(OpenFailureMessage(shown, ENOENT));
  if (name.find('\0') != std::string::npos) throw EFOpenError(OpenFailureMessage(shown, EINVAL));
  // The file's type is known before it is opened for reading: an O_PATH descriptor names the
  // file (following links, as an ordinary open does) without opening it, so a FIFO's waiting
  // writer is not released and a device's open never runs. Only a regular file is then opened,
  // through that descriptor, so nothing can be put in its place in between.
  const Descriptor named(OpenAt(folder, name.c_str(), O_PATH | O_CLOEXEC));
  if (named.fd < 0) {
    const int error = errno;  // read before the exception takes memory, which may set errno
    throw EFOpenError(OpenFailureMessage(shown, error));
  }
  struct stat info {};
  int error = 0;
  if (g_calls.fstat(named.fd, &info) != 0) {
    error = errno;
  } else if (S_ISDIR(info.st_mode)) {
    error = EISDIR;
  } else if (!S_ISREG(info.st_mode)) {
    error = ENXIO;  // what open() itself reports for a socket
  } else {
    fd_ = OpenRegular(named.fd, folder, name, info);
    if (fd_ < 0) error = errno;
  }
  if (error == 0) error = CheckSharing(fd_, info);
  if (error != 0) {
    Close();
    throw EFOpenError(OpenFailureMessage(shown, error));
  }
  size_ = static_cast<std::uint64_t>(info.st_size);
}

ReadOnlyFile::~ReadOnlyFile() { Close(); }

void ReadOnlyFile::Close() {
  if (fd_ >= 0) {
    g_calls.close(fd_);  // closing also drops the shared lock
    fd_ = -1;
  }
}

std::size_t ReadOnlyFile::Read(std::byte* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = g_calls.read(fd_, buffer, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw EReadError(std::u16string(kReadErrorText));
    return static_cast<std::size_t>(got);
  }
}

void ReadOnlyFile::Seek(std::uint64_t offset) {
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) ||
      ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
    throw EReadError(std::u16string(kReadErrorText));
  }
}

std::u16string AbsolutePath(std::u16string_view path) {
  std::u16string full;
  if (path.empty() || path.front() != u'/') {
    std::vector<char> cwd(4096);
    while (::getcwd(cwd.data(), cwd.size()) == nullptr && errno == ERANGE) cwd.resize(cwd.size() * 2);
    full = PathFromNative(cwd.data());
    full += u'/';
  }
  full += path;

  // Lexical normalisation: "." and empty segments go, ".." drops the segment before it.
  std::vector<std::u16string_view> segments;
  const std::u16string_view view(full);
  for (std::size_t pos = 0; pos <= view.size();) {
    const std::size_t end = std::min(view.find(u'/', pos), view.size());
    const std::u16string_view segment = view.substr(pos, end - pos);
    if (segment == u"..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != u".") {
      segments.push_back(segment);
    }
    pos = end + 1;
  }
  std::u16string result;
  for (const std::u16string_view segment : segments) {
    result += u'/';
    result += segment;
  }
  if (result.empty() || (view.size() > 1 && view.back() == u'/')) result += u'/';
  return result;
}

}  // namespace orvanta::os
