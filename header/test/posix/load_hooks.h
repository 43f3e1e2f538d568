// What the loading suite (load_test.cpp) needs of a POSIX system: the fixture with the real system
// calls under the C locale, the read and open seams counted, the system's reasons, another process
// holding a file, the user's language made Japanese.
#pragma once

#include "os.h"
#include "scan.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvanta::test::load {

namespace fs = std::filesystem;

// What the reads delivered, their count, where to, and the read call that fails (0: none).
inline std::size_t g_bytes_read = 0;
inline int g_reads = 0;
inline int g_failing_read = 0;
inline std::vector<void*> g_destinations;
inline int g_open_files = 0;

inline ssize_t CountingRead(int fd, void* buffer, std::size_t size) {
  g_destinations.push_back(buffer);
  if (++g_reads == g_failing_read) {
    errno = EIO;
    return -1;
  }
  const ssize_t got = ::read(fd, buffer, size);
  if (got > 0) g_bytes_read += static_cast<std::size_t>(got);
  return got;
}

// The system's reasons for the open failures every system has.
struct Reasons {
  std::u16string missingFile, missingFolder, folder, sharing;
};
inline const Reasons& SystemReasons() {
  static const Reasons reasons{u"No such file or directory", u"No such file or directory", u"Is a directory",
                               u"Device or resource busy"};
  return reasons;
}

// Relative paths as a user types them, from the folder "sub", and the file each names, from the
// test's folder.
struct RelativeCase {
  std::u16string typed;
  fs::path names;
};
inline std::vector<RelativeCase> RelativeCases() {
  return {{u"./a/../../missing.ai", "missing.ai"}, {u"missing.ai", fs::path("sub") / "missing.ai"}};
}

// Runs each test in a fresh folder under the C locale, with the real system calls.
class LoadTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = os::Calls();
    saved_piece_ = ReadPieceSize();
    ::setenv("LC_ALL", "C", 1);
  }
  void TearDown() override {
    os::Calls() = saved_;
    ReadPieceSize() = saved_piece_;
    ::unsetenv("LC_ALL");
  }

  fs::path Write(const std::string& name, const std::string& content) { return folder_.Write(name, content); }

  std::u16string OpenFailure(const fs::path& path, std::u16string_view description) {
    return u"ファイル " + NativePath(path) + u" は開けません。 " + std::u16string(description) + u" ";
  }

  // Counts opens and closes, so that every path can be checked to close what it opened.
  void CountOpenFiles() {
    g_open_files = 0;
    os::Calls().openAt = [](int folder, const char* path, int flags) {
      const int fd = ::openat(folder, path, flags);
      if (fd >= 0) ++g_open_files;
      return fd;
    };
    os::Calls().close = [](int fd) {
      --g_open_files;
      return ::close(fd);
    };
  }

  // Counts the reads, what they deliver and where to, and fails the g_failing_read-th.
  void CountReads() {
    g_bytes_read = 0;
    g_reads = 0;
    g_failing_read = 0;
    g_destinations.clear();
    os::Calls().read = CountingRead;
  }

  // Makes the system's reasons Japanese, or says why they cannot be.
  std::optional<std::string> UseJapanese() {
    if (locale_t ja = ::newlocale(LC_ALL_MASK, "ja_JP.UTF-8", locale_t{})) {
      ::freelocale(ja);
    } else {
      return "the ja_JP.UTF-8 locale is not installed";
    }
    ::setenv("LC_ALL", "ja_JP.UTF-8", 1);
    if (os::ErrorText(ENOENT) == u"No such file or directory") return "the C library's Japanese messages are not installed";
    return std::nullopt;
  }
  // The reason for a missing file in Japanese, as the C library says it.
  std::u16string JapaneseMissingFile() { return u"そのようなファイルやディレクトリはありません"; }

  os::SystemCalls saved_{};
  std::size_t saved_piece_ = 0;
  test::TemporaryFolder folder_{"orvanta-load"};
  const fs::path dir_ = folder_.Path();
};

// Another process that holds the file open for writing, with `hold` done to its descriptor, as
// long as the object lives.
class OtherWriter {
 public:
  explicit OtherWriter(const fs::path& path, const std::function<void(int)>& hold = [](int) {}) {
    int ready[2], finish[2];
    if (::pipe(ready) != 0 || ::pipe(finish) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(finish[1]);
      const int fd = ::open(path.c_str(), O_RDWR);
      hold(fd);
      char c = 1;
      if (::write(ready[1], &c, 1) != 1 || ::read(finish[0], &c, 1) < 0) _exit(1);
      _exit(0);
    }
    ::close(ready[1]);
    ::close(finish[0]);
    char c;
    holding_ = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    finish_ = finish[1];
  }
  OtherWriter(const OtherWriter&) = delete;
  OtherWriter& operator=(const OtherWriter&) = delete;
  ~OtherWriter() {
    ::close(finish_);
    int status;
    ::waitpid(pid_, &status, 0);
  }
  bool Holding() const { return holding_; }

 private:
  pid_t pid_;
  int finish_;
  bool holding_ = false;
};

}  // namespace orvanta::test::load
