// The scans of a file named relative to an open folder: any depth, the same rules and texts, and
// messages that name the whole path.
#include "os.h"
#include "test_support.h"

#include <orvanta/scan_at.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace orvanta {
namespace {

namespace fs = std::filesystem;

using test::FailureMessage;
using test::kExpected;
using test::kHeader;
using test::NativePath;

std::vector<std::string> g_opened_for_reading;

int RecordOpen(int folder, const char* path, int flags) {
  if ((flags & O_PATH) == 0) g_opened_for_reading.emplace_back(path);
  return ::openat(folder, path, flags);
}

void WriteAt(int folder, const char* name, const std::string& content) {
  const int fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0) << name;
  ASSERT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
  ::close(fd);
}

// A chain of folders below a test folder whose whole path is longer than any the system takes,
// made and removed through the folders' descriptors.
class ScanAtTest : public testing::Test {
 protected:
  static constexpr int kLevels = 20;

  void SetUp() override {
    saved_ = os::Calls();
    ::setenv("LC_ALL", "C", 1);
    shown_ = NativePath(dir_);
    folders_.push_back(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (int level = 0; level < kLevels; ++level) {
      ASSERT_EQ(::mkdirat(folders_.back(), kName.c_str(), 0700), 0);
      folders_.push_back(::openat(folders_.back(), kName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      ASSERT_GE(folders_.back(), 0);
      shown_ += u'/' + NativePath(kName);
    }
    ASSERT_GT(shown_.size(), std::size_t{PATH_MAX});
  }
  void TearDown() override {
    os::Calls() = saved_;
    for (const std::string& name : files_) ::unlinkat(folders_.back(), name.c_str(), 0);
    for (std::size_t level = folders_.size() - 1; level > 0; --level) {
      ::close(folders_[level]);
      EXPECT_EQ(::unlinkat(folders_[level - 1], kName.c_str(), AT_REMOVEDIR), 0);
    }
    ::close(folders_[0]);
  }

  int Bottom() const { return folders_.back(); }
  std::u16string Shown(const std::string& name) const { return shown_ + u'/' + NativePath(name); }
  void Write(const std::string& name, const std::string& content) {
    files_.push_back(name);
    WriteAt(Bottom(), name.c_str(), content);
  }
  std::u16string OpenFailure(const std::string& name, std::u16string_view description) const {
    return u"ファイル " + Shown(name) + u" は開けません。 " + std::u16string(description) + u" ";
  }

  const std::string kName = std::string(240, 'd');
  os::SystemCalls saved_{};
  test::TemporaryFolder folder_{"orvanta-at"};
  const fs::path dir_ = folder_.Path();
  std::vector<int> folders_;
  std::vector<std::string> files_;
  std::u16string shown_;
};

TEST_F(ScanAtTest, ReadsAFileDeeperThanAnyWholePath) {
  Write("logo.ai", "%!" + kHeader + std::string(100, 'x'));
  EXPECT_EQ(ScanHeaderAt(Bottom(), "logo.ai", Shown("logo.ai")), kExpected);
  EXPECT_EQ(ScanHeaderFastAt(Bottom(), "logo.ai", Shown("logo.ai")), kExpected);
  Write("none.eps", std::string(100, 'x'));
  EXPECT_EQ(ScanHeaderAt(Bottom(), "none.eps", Shown("none.eps")), HeaderInfo{});
}

TEST_F(ScanAtTest, FailuresNameTheWholePath) {
  ASSERT_EQ(::mkdirat(Bottom(), "folder.eps", 0700), 0);
  EXPECT_EQ(FailureMessage([&] { ScanHeaderAt(Bottom(), "missing.ai", Shown("missing.ai")); }),
            OpenFailure("missing.ai", u"No such file or directory"));
  EXPECT_EQ(FailureMessage([&] { ScanHeaderAt(Bottom(), "folder.eps", Shown("folder.eps")); }),
            OpenFailure("folder.eps", u"Is a directory"));
  EXPECT_THROW(ScanHeaderAt(Bottom(), "missing.ai", Shown("missing.ai")), EFOpenError);
  ::unlinkat(Bottom(), "folder.eps", AT_REMOVEDIR);
}

TEST_F(ScanAtTest, SpecialFilesAreRefusedWithoutBeingOpened) {
  ASSERT_EQ(::mkfifoat(Bottom(), "pipe.eps", 0600), 0);
  files_.push_back("pipe.eps");
  ASSERT_EQ(::symlinkat("/dev/null", Bottom(), "null.ai"), 0);
  files_.push_back("null.ai");
  // Opening the FIFO would release a writer waiting on it, or wait for one.
  os::Calls().openAt = RecordOpen;
  for (const std::string name : {"pipe.eps", "null.ai"}) {
    g_opened_for_reading.clear();
    EXPECT_EQ(FailureMessage([&] { ScanHeaderAt(Bottom(), name, Shown(name)); }),
              OpenFailure(name, u"No such device or address"));
    EXPECT_EQ(g_opened_for_reading, std::vector<std::string>{}) << name;
  }
}

TEST_F(ScanAtTest, ALinkToAFileIsFollowedFromItsFolder) {
  Write("regular.ai", "%!" + kHeader);
  // A relative link is resolved from the folder that holds it, not from the current one.
  ASSERT_EQ(::symlinkat("regular.ai", Bottom(), "link.eps"), 0);
  files_.push_back("link.eps");
  os::Calls().openAt = RecordOpen;
  g_opened_for_reading.clear();
  EXPECT_EQ(ScanHeaderAt(Bottom(), "link.eps", Shown("link.eps")), kExpected);
  EXPECT_EQ(g_opened_for_reading.size(), 1u);
}

}  // namespace
}  // namespace orvanta
