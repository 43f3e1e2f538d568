// Loading real files: the whole-file read, its failures and their messages.
#include "os.h"
#include "scan.h"
#include "test_support.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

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

// POSIX files: the system-call seam, FIFOs, sockets, devices, locks and a second process.
// The Windows forms of these tests are in load_win32_test.cpp.
#ifndef _WIN32
namespace fs = std::filesystem;

using test::kHeader;
using test::kExpected;
using test::FailureMessage;
using test::NativePath;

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

  os::SystemCalls saved_{};
  std::size_t saved_piece_ = 0;
  test::TemporaryFolder folder_{"orvanta-load"};
  const fs::path dir_ = folder_.Path();
};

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

// How many bytes the reads delivered, and the read call that fails (0: none).
std::size_t g_bytes_read = 0;
int g_reads = 0;
int g_failing_read = 0;
ssize_t CountingRead(int fd, void* buffer, std::size_t size) {
  if (++g_reads == g_failing_read) {
    errno = EIO;
    return -1;
  }
  const ssize_t got = ::read(fd, buffer, size);
  if (got > 0) g_bytes_read += static_cast<std::size_t>(got);
  return got;
}

TEST_F(LoadTest, TheFileIsReadToItsEndAfterTheHeaderAndAFailureThereIsAReadError) {
  ReadPieceSize() = 37;
  const std::string content = "%!" + kHeader + std::string(1000, 'x');
  const std::u16string path = NativePath(Write("logo.ai", content));
  g_bytes_read = 0;
  g_reads = 0;
  g_failing_read = 0;
  os::Calls().read = CountingRead;
  EXPECT_EQ(ScanHeader(path), kExpected);
  EXPECT_EQ(g_bytes_read, content.size());
  // The last read, long after the header, fails.
  const int reads = g_reads;
  g_reads = 0;
  g_failing_read = reads;
  EXPECT_TRUE(test::Raises<EReadError>([&] { ScanHeader(path); }, u"ストリームからの読み取りエラー"));
  // Reading only until the header's block is complete neither reads on nor notices it.
  g_reads = 0;
  g_bytes_read = 0;
  EXPECT_EQ(ScanFile(path, ReadExtent::kUntilHeader), kExpected);
  EXPECT_EQ(g_bytes_read, 37u * 3);  // the marker is at 4, its block ends at byte 96
  EXPECT_LT(g_reads, reads);
}

// Counts opens and closes so that every path can be checked to close what it opened.
int g_open_files = 0;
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

TEST_F(LoadTest, NoMemoryIsOutOfMemory) {
  CountOpenFiles();
  os::Calls().allocate = [](std::size_t) -> void* { return nullptr; };
  const std::u16string path = NativePath(Write("logo.ai", "%!" + kHeader));
  EXPECT_EQ(FailureMessage([&] { ScanHeader(path); }), u"メモリが足りません");
  EXPECT_THROW(ScanHeader(path), EOutOfMemory);
  EXPECT_EQ(g_open_files, 0);
}

TEST_F(LoadTest, FilesOfTwoGibibytesOrMoreAreStreamErrorsWithoutTakingMemory) {
  static int allocations;
  allocations = 0;
  os::Calls().allocate = [](std::size_t size) {
    ++allocations;
    return std::malloc(size);
  };
  CountOpenFiles();
  // Sparse files: 2^32 + 40 would wrap to a small count if it were cut to 32 bits.
  for (const off_t size : {off_t{1} << 31, off_t{3} << 30, (off_t{1} << 32) + 40}) {
    const fs::path path = dir_ / "huge.eps";
    { std::ofstream(path, std::ios::binary) << "%!" << kHeader; }
    fs::resize_file(path, static_cast<std::uintmax_t>(size));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FailureMessage([&] { ScanHeader(NativePath(path)); }),
              u"メモリーストリームを拡張しているときにメモリーが不足しました")
        << size;
    EXPECT_THROW(ScanHeader(NativePath(path)), EStreamError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(g_open_files, 0);
}

TEST_F(LoadTest, OpenFailuresNameTheAbsolutePathAndTheSystemsReason) {
  CountOpenFiles();
  fs::create_directory(dir_ / "folder.eps");
  ASSERT_EQ(::mkfifo((dir_ / "pipe.eps").c_str(), 0600), 0);

  EXPECT_EQ(FailureMessage([&] { ScanHeader(NativePath(dir_ / "missing.ai")); }),
            OpenFailure(dir_ / "missing.ai", u"No such file or directory"));
  EXPECT_EQ(FailureMessage([&] { ScanHeader(NativePath(dir_ / "folder.eps")); }),
            OpenFailure(dir_ / "folder.eps", u"Is a directory"));
  // A FIFO must neither block the open nor be read.
  EXPECT_EQ(FailureMessage([&] { ScanHeader(NativePath(dir_ / "pipe.eps")); }),
            OpenFailure(dir_ / "pipe.eps", u"No such device or address"));
  EXPECT_EQ(FailureMessage([&] { ScanHeader(NativePath(dir_ / "missing" / "x.ai")); }),
            OpenFailure(dir_ / "missing" / "x.ai", u"No such file or directory"));
  EXPECT_THROW(ScanHeader(NativePath(dir_ / "missing.ai")), EFOpenError);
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

TEST_F(LoadTest, RelativePathsAreShownAbsoluteAndNormalised) {
  const fs::path previous = fs::current_path();
  fs::create_directory(dir_ / "sub");
  fs::current_path(dir_ / "sub");
  const std::u16string message = FailureMessage([] { ScanHeader(u"./a/../../missing.ai"); });
  fs::current_path(previous);
  EXPECT_EQ(message, OpenFailure(dir_ / "missing.ai", u"No such file or directory"));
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

// Starts a child that holds the file as `hold` says and waits until told to end.
class Holder {
 public:
  Holder(const fs::path& path, const std::function<void(int)>& hold) {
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
    if (::read(ready[0], &c, 1) != 1) std::abort();
    ::close(ready[0]);
    finish_ = finish[1];
  }
  ~Holder() {
    ::close(finish_);
    int status;
    ::waitpid(pid_, &status, 0);
  }

 private:
  pid_t pid_;
  int finish_;
};

TEST_F(LoadTest, AFileAnotherProcessHoldsForWritingIsRefused) {
  const fs::path path = Write("busy.ai", "%!" + kHeader);
  const std::u16string busy = OpenFailure(path, u"Device or resource busy");
  {
    Holder writer(path, [](int) {});
    EXPECT_EQ(FailureMessage([&] { ScanHeader(NativePath(path)); }), busy);
  }
  {
    Holder locker(path, [](int fd) { ::flock(fd, LOCK_EX); });
    EXPECT_EQ(FailureMessage([&] { ScanHeader(NativePath(path)); }), busy);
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

TEST_F(LoadTest, TheSystemsReasonIsInTheUsersLanguage) {
  if (locale_t ja = ::newlocale(LC_ALL_MASK, "ja_JP.UTF-8", locale_t{})) {
    ::freelocale(ja);
  } else {
    GTEST_SKIP() << "the ja_JP.UTF-8 locale is not installed";
  }
  ::setenv("LC_ALL", "ja_JP.UTF-8", 1);
  const std::u16string message = FailureMessage([&] { ScanHeader(NativePath(dir_ / "missing.ai")); });
  if (message == OpenFailure(dir_ / "missing.ai", u"No such file or directory")) {
    GTEST_SKIP() << "the C library's Japanese messages are not installed";
  }
  EXPECT_EQ(message, OpenFailure(dir_ / "missing.ai", u"そのようなファイルやディレクトリはありません"));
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

#endif  // !_WIN32

TEST(TrimDescription, DropsControlsBlanksAndFullStopsAtTheEnd) {
  EXPECT_EQ(os::TrimDescription(u"The system cannot find the file specified.\r\n"),
            u"The system cannot find the file specified");
  EXPECT_EQ(os::TrimDescription(u"a. . .\t\x01"), u"a");
  EXPECT_EQ(os::TrimDescription(u"ファイルが見つかりません。"), u"ファイルが見つかりません。");
  EXPECT_EQ(os::TrimDescription(u" .. "), u"");
}

#ifndef _WIN32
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
#endif  // !_WIN32

}  // namespace
}  // namespace orvanta
