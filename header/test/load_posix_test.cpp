// Loading real files on POSIX: the system-call seam, FIFOs, sockets, devices, locks, names the file
// system cannot hold, a locale that cannot be loaded. What every system does is in load_test.cpp.
#include "load_hooks.h"
#include "os.h"
#include "scan.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace orvanta {
namespace {

using test::kHeader;
using test::kExpected;
using test::FailureMessage;
using test::NativePath;
using test::load::g_open_files;
using test::load::LoadTest;
using test::load::OtherWriter;
namespace fs = std::filesystem;

TEST_F(LoadTest, RetriesInterruptedReads) {
  static int interruptions;
  interruptions = 0;
  os::Calls().read = [](int fd, void* buffer, std::size_t size) -> ssize_t {
    if (interruptions++ % 2 == 0) {
      errno = EINTR;
      return -1;
    }
    return ::read(fd, buffer, std::min<std::size_t>(size, 7));  // short reads, too
  };
  EXPECT_EQ(ScanHeader(NativePath(Write("logo.ai", "%!" + kHeader + std::string(100, 'x')))), kExpected);
  EXPECT_GT(interruptions, 20);
}

TEST_F(LoadTest, AFileOfAnySizeIsReadThroughOneSmallBufferOnABoundary) {
  // malloc puts a large block 16 bytes past a page boundary; the buffer must not start there.
  // However large the file, the one buffer is at most a piece, and every read fills it.
  static std::vector<std::uintptr_t> destinations;
  static std::vector<std::size_t> allocations;
  os::Calls().read = [](int fd, void* buffer, std::size_t size) {
    destinations.push_back(reinterpret_cast<std::uintptr_t>(buffer));
    return ::read(fd, buffer, size);
  };
  os::Calls().allocate = [](std::size_t size) {
    allocations.push_back(size);
    return std::malloc(size);
  };
  const std::size_t piece = ReadPieceSize();
  for (const std::size_t size : {std::size_t{100}, piece - 1, piece + 1, std::size_t{24} << 20}) {
    destinations.clear();
    allocations.clear();
    const fs::path path = Write("sized.ai", "%!" + kHeader + std::string(size, 'x'));
    EXPECT_EQ(ScanHeader(NativePath(path)), kExpected) << size;
    ASSERT_EQ(allocations.size(), 1u) << size;
    EXPECT_LE(allocations[0], std::min(size + 2 + kHeader.size(), piece) + 63) << size;
    ASSERT_FALSE(destinations.empty());
    EXPECT_EQ(destinations.front() % 64, 0u) << size;
    EXPECT_EQ(std::count(destinations.begin(), destinations.end(), destinations.front()),
              static_cast<std::ptrdiff_t>(destinations.size())) << size;
  }
}

TEST_F(LoadTest, ReadFailuresAreReadErrorsAndCloseTheFile) {
  CountOpenFiles();
  const std::u16string path = NativePath(Write("logo.ai", "%!" + kHeader + std::string(100, 'x')));

  os::Calls().read = [](int, void*, std::size_t) -> ssize_t {
    errno = EIO;
    return -1;
  };
  EXPECT_EQ(FailureMessage([&] { ScanHeader(path); }), u"ストリームからの読み取りエラー");
  EXPECT_THROW(ScanHeader(path), EReadError);
  EXPECT_EQ(g_open_files, 0);

  // The file is shorter than its size said: truncated while it was being read.
  os::Calls().read = saved_.read;
  os::Calls().fstat = [](int fd, struct stat* info) {
    const int result = ::fstat(fd, info);
    info->st_size += 10;
    return result;
  };
  EXPECT_THROW(ScanHeader(path), EReadError);
  EXPECT_EQ(g_open_files, 0);
}

TEST_F(LoadTest, ReadsOnlyTheSizeTheFileHadWhenOpened) {
  // A file that grows while it is read gives its first N bytes; the marker lies beyond them.
  os::Calls().fstat = [](int fd, struct stat* info) {
    const int result = ::fstat(fd, info);
    info->st_size = 100;
    return result;
  };
  EXPECT_EQ(ScanHeader(NativePath(Write("grows.ai", std::string(200, 'x') + "%!" + kHeader))), HeaderInfo{});
}

TEST_F(LoadTest, AFifoIsNeitherWaitedForNorRead) {
  CountOpenFiles();
  ASSERT_EQ(::mkfifo((dir_ / "pipe.eps").c_str(), 0600), 0);
  EXPECT_TRUE(test::Raises<EFOpenError>([&] { ScanHeader(NativePath(dir_ / "pipe.eps")); },
                                        OpenFailure(dir_ / "pipe.eps", u"No such device or address")));
  EXPECT_EQ(g_open_files, 0);
}

TEST_F(LoadTest, DevicesAndSocketsAreOpenFailures) {
  EXPECT_EQ(FailureMessage([&] { ScanHeader(u"/dev/zero"); }),
            OpenFailure("/dev/zero", u"No such device or address"));

  const fs::path socket_path = dir_ / "s.ai";
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(FailureMessage([&] { ScanHeader(NativePath(socket_path)); }),
            OpenFailure(socket_path, u"No such device or address"));
  ::close(sock);

  fs::create_symlink("/dev/zero", dir_ / "link.ai");
  EXPECT_THROW(ScanHeader(NativePath(dir_ / "link.ai")), EFOpenError);
}

TEST_F(LoadTest, NamesTheFileSystemCannotHoldAreOpenFailures) {
  EXPECT_EQ(FailureMessage([&] { ScanHeader(NativePath(dir_) + u"/\xD800.ai"); }),
            u"ファイル " + NativePath(dir_) + u"/\xD800.ai は開けません。 Invalid or incomplete multibyte or wide character ");
  const std::u16string too_long = NativePath(dir_) + u"/" + std::u16string(PATH_MAX, u'a') + u".ai";
  EXPECT_EQ(FailureMessage([&] { ScanHeader(too_long); }), OpenFailure(PathFromNative(ToUtf8(too_long)), u"File name too long"));
}

TEST_F(LoadTest, OpensNamesThatAreNotUtf8) {
  // Such bytes travel as U+DC80..U+DCFF and come back unchanged.
  const fs::path path = Write("caf\xE9.ai", "%!" + kHeader);
  const std::u16string name = NativePath(path);
  EXPECT_NE(name.find(u'\xDCE9'), std::u16string::npos);
  EXPECT_EQ(ScanHeader(name), kExpected);
}

TEST_F(LoadTest, UnreadableFileIsAnOpenFailure) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file; run as another user to check this";
  const fs::path path = Write("secret.ai", "%!" + kHeader);
  fs::permissions(path, fs::perms::none);
  EXPECT_EQ(FailureMessage([&] { ScanHeader(NativePath(path)); }), OpenFailure(path, u"Permission denied"));
}

TEST_F(LoadTest, AFileAnotherProcessLocksIsRefusedAndTheScanLeavesNoLock) {
  const fs::path path = Write("busy.ai", "%!" + kHeader);
  {
    const OtherWriter locker(path, [](int fd) { ::flock(fd, LOCK_EX); });
    ASSERT_TRUE(locker.Holding());
    EXPECT_EQ(FailureMessage([&] { ScanHeader(NativePath(path)); }), OpenFailure(path, u"Device or resource busy"));
  }
  // Once the other process has let go, the file opens, and the scan leaves no lock behind.
  EXPECT_EQ(ScanHeader(NativePath(path)), kExpected);
  const int fd = ::open(path.c_str(), O_RDONLY);
  EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  ::close(fd);
}

TEST_F(LoadTest, ReadersDoNotConflict) {
  const fs::path path = Write("shared.ai", "%!" + kHeader);
  const int reader = ::open(path.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(reader, LOCK_SH), 0);
  EXPECT_EQ(ScanHeader(NativePath(path)), kExpected);
  ::close(reader);
}

// Runs in a fresh process, where no locale has been loaded yet: the open fails for want of
// descriptors, and so does the locale's load for its reason's text. The C library remembers
// that load's failure and fails again later without saying why, when descriptors are back.
void ScanWithoutDescriptors(const char* locale, const fs::path& missing) {
  ::setenv("LC_ALL", locale, 1);
  std::vector<int> taken;
  for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
  const std::u16string short_of_descriptors = FailureMessage([&] { ScanHeader(NativePath(missing)); });
  for (const int fd : taken) ::close(fd);
  const std::u16string later = FailureMessage([&] { ScanHeader(NativePath(missing)); });
  std::fprintf(stderr, "[%s]\n[%s]\n", ToUtf8(short_of_descriptors).c_str(), ToUtf8(later).c_str());
  std::exit(0);
}

TEST_F(LoadTest, ALocaleThatCannotBeLoadedForWantOfDescriptorsIsNoLackOfMemory) {
#ifdef __SANITIZE_ADDRESS__
  // The sanitizers probe memory through a pipe of their own, which they cannot make here, and
  // then take every object they check for a wild one.
  GTEST_SKIP() << "the sanitizers' own checks need free descriptors";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, not a fork of this one
  const fs::path missing = dir_ / "missing.ai";  // another folder in the fresh process
  for (const char* locale : {"C.UTF-8", "C", "en_US.UTF-8", "ja_JP.UTF-8"}) {
    SCOPED_TRACE(locale);
    // The reason is the C library's own text where its translations cannot be read either.
    EXPECT_EXIT(ScanWithoutDescriptors(locale, missing), testing::ExitedWithCode(0),
                "^\\[ファイル [^ ]*/missing.ai は開けません。 (Too many open files|開いているファイルが多すぎます) \\]\n"
                "\\[ファイル [^ ]*/missing.ai は開けません。 (No such file or directory|そのようなファイルやディレクトリはありません) \\]\n$");
  }
}

struct AbsoluteCase {
  const char* name;
  std::u16string path;
  std::u16string absolute;
};

void PrintTo(const AbsoluteCase& c, std::ostream* os) { *os << test::Printable(c.path); }

class AbsolutePathTest : public testing::TestWithParam<AbsoluteCase> {};

TEST_P(AbsolutePathTest, NormalisesWithoutResolvingLinks) {
  EXPECT_EQ(os::AbsolutePath(GetParam().path), GetParam().absolute);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, AbsolutePathTest,
    testing::Values(AbsoluteCase{"Plain", u"/a/b.ai", u"/a/b.ai"},
                    AbsoluteCase{"DotAndDoubleSlash", u"/a/./b//c.ai", u"/a/b/c.ai"},
                    AbsoluteCase{"DotDot", u"/a/b/../c.ai", u"/a/c.ai"},
                    AbsoluteCase{"DotDotAboveRoot", u"/../../c.ai", u"/c.ai"},
                    AbsoluteCase{"Root", u"/", u"/"},
                    AbsoluteCase{"TrailingSlashKept", u"/a/b/", u"/a/b/"},
                    AbsoluteCase{"BackslashIsAName", u"/a/b\\..\\c.ai", u"/a/b\\..\\c.ai"}),
    test::CaseName());

}  // namespace
}  // namespace orvanta
