// Linked into a test build of orvanta-scan (its own main.cpp, unchanged): every read of the
// library waits 2 ms first, at the library's system-call seam, as on a slow file server. When
// SLOW_READS_DISK names a file, that file stands for the machine's one disk: a read takes it
// exclusively for its 2 ms, so that one machine reads one file at a time however many processes
// and threads it runs, and more machines are what makes more reads at once.
#include "os.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

constexpr useconds_t kReadDelay = 2000;

// A lock is held by an open file description, so each thread opens the disk's file itself: two
// threads of a process then wait for each other as two processes do.
int DiskDescriptor() {
  thread_local const int fd = [] {
    const char* disk = std::getenv("SLOW_READS_DISK");
    return disk == nullptr || *disk == '\0' ? -1 : ::open(disk, O_RDONLY | O_CLOEXEC);
  }();
  return fd;
}

bool LockDisk(int disk) {
  if (disk < 0) return false;
  int result;
  do {
    result = ::flock(disk, LOCK_EX);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

ssize_t SlowRead(int fd, void* buffer, std::size_t size) {
  const int disk = DiskDescriptor();
  const bool locked = LockDisk(disk);
  ::usleep(kReadDelay);
  const ssize_t got = ::read(fd, buffer, size);
  if (locked) ::flock(disk, LOCK_UN);
  return got;
}

[[maybe_unused]] const bool g_installed = [] {
  orvanta::os::Calls().read = SlowRead;
  return true;
}();

}  // namespace
